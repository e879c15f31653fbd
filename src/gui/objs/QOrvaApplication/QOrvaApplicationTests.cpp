// The GUI application object: an iException escaping an event handler is
// shown in an "Error" box and cleared; other exceptions pass through.
#include <stdexcept>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>

#include "GuiTestSupport.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "QOrvaApplication.h"

using namespace Orva;

namespace {

  QOrvaApplication *app() {
    static int argc = 1;
    static char name[] = "QOrvaApplicationTests";
    static char *argv[] = {name, nullptr};
    static QOrvaApplication *instance = new QOrvaApplication(argc, argv);
    return instance;
  }

  //! An object whose event handler throws the standard exception.
  class Thrower : public QObject {
    protected:
      bool event(QEvent *) override { throw std::runtime_error("not an Orva error"); }
  };
}


TEST(QOrvaApplicationTest, ErrorOfASlotIsShownAndCleared) {
  app();
  iException::Clear();
  QPushButton button("Go");
  QString message = "First failure";
  int calls = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    calls++;
    throw iException::Message(iException::UserError, message.toStdString(), __FILE__, __LINE__);
  });
  button.show();

  for (QString text : {QString("First failure"), QString("Second failure")}) {
    message = text;
    GuiTest::Shown shown;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(shown.title, "Error");
    EXPECT_TRUE(shown.text.contains(text)) << shown.text.toStdString();
    EXPECT_EQ(shown.buttons, QStringList({"OK"}));
    if (text == "Second failure") {
      EXPECT_FALSE(shown.text.contains("First failure"));
    }
    EXPECT_EQ(iException::Count(), 0);
  }
  EXPECT_EQ(calls, 2);
}


TEST(QOrvaApplicationTest, OtherExceptionsPassThrough) {
  app();
  Thrower thrower;
  QEvent event(QEvent::User);
  EXPECT_THROW(app()->notify(&thrower, &event), std::runtime_error);

  // Ordinary events are delivered as QApplication delivers them.
  QPushButton button("x");
  QEvent show(QEvent::Show);
  EXPECT_TRUE(app()->notify(&button, &show));
}
