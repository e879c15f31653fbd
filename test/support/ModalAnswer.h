#ifndef ModalAnswer_h
#define ModalAnswer_h
// An answer to the next modal widget, given before the code under test
// opens it, that expires with its scope: a box that was expected but never
// opened leaves nothing behind to answer a later test's box.

#include <functional>
#include <memory>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "GuiTestSupport.h"

namespace GuiTest {

  class ModalAnswer {
    public:
      //! Calls act with the next visible modal widget, once.
      explicit ModalAnswer(std::function<void(QWidget *)> act) : m_state(new State) {
        m_state->act = act;
        poll(m_state);
      }

      ~ModalAnswer() { m_state->armed = false; }

      ModalAnswer(ModalAnswer const &) = delete;
      ModalAnswer &operator=(ModalAnswer const &) = delete;

      //! Clicks the button of that text (without "&") of the next message box.
      static std::function<void(QWidget *)> button(QString const &text, Shown *shown) {
        return [text, shown](QWidget *modal) {
          if (QMessageBox *box = qobject_cast<QMessageBox *>(modal)) {
            shown->title = box->windowTitle();
            shown->text = box->text();
            shown->icon = box->icon();
            for (QAbstractButton *b : box->buttons()) shown->buttons << plain(b->text());
          }
          if (!click(modal, text)) modal->close();
        };
      }

      //! Accepts the next file chooser with the file, or cancels it for an empty name.
      static std::function<void(QWidget *)> file(QString const &name, Chooser *seen) {
        return [name, seen](QWidget *modal) {
          QFileDialog *dialog = qobject_cast<QFileDialog *>(modal);
          if (!dialog) {
            modal->close();
            return;
          }
          seen->opened = true;
          seen->title = dialog->windowTitle();
          seen->directory = dialog->directory().absolutePath();
          seen->filters = dialog->nameFilters();
          seen->mode = dialog->acceptMode();
          seen->confirmOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
          if (name.isEmpty()) {
            dialog->reject();
            return;
          }
          dialog->selectFile(name);
          QMetaObject::invokeMethod(dialog, "accept");
        };
      }

      //! Whether a modal widget was answered.
      bool answered() const { return !m_state->armed; }

    private:
      struct State {
        bool armed = true;
        std::function<void(QWidget *)> act;
      };

      static void poll(std::shared_ptr<State> state) {
        QTimer::singleShot(2, [state] {
          if (!state->armed) return;
          QWidget *modal = QApplication::activeModalWidget();
          if (modal && modal->isVisible()) {
            state->armed = false;
            state->act(modal);
          }
          else {
            poll(state);
          }
        });
      }

      std::shared_ptr<State> m_state;
  };

  /**
   * Answers the message boxes that open one after another with the buttons
   * (texts without "&") in turn and records what each showed; it answers no
   * more boxes than it has buttons and expires with its scope.
   */
  class BoxAnswers {
    public:
      explicit BoxAnswers(QStringList const &buttons) : m_state(new State) {
        m_state->buttons = buttons;
        poll(m_state);
      }

      ~BoxAnswers() { m_state->armed = false; }

      BoxAnswers(BoxAnswers const &) = delete;
      BoxAnswers &operator=(BoxAnswers const &) = delete;

      //! The boxes answered so far, in order.
      QList<Shown> const &shown() const { return m_state->shown; }

    private:
      struct State {
        bool armed = true;
        QStringList buttons;
        QList<Shown> shown;
      };

      static void poll(std::shared_ptr<State> state) {
        QTimer::singleShot(2, [state] {
          if (!state->armed || state->shown.size() >= state->buttons.size()) return;
          QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
          if (box && box->isVisible()) {
            Shown seen;
            ModalAnswer::button(state->buttons[state->shown.size()], &seen)(box);
            state->shown << seen;
          }
          poll(state);
        });
      }

      std::shared_ptr<State> m_state;
  };

  //! What a save asked when its chooser's name named a file that exists.
  struct SaveAsked {
    QString caption;     //!< the chooser's title
    QList<Shown> shown;  //!< the questions that followed the name
    bool stayedOpen = false;
  };

  /**
   * Runs a save command whose chooser is modal, answering the chooser as a
   * user does (the name typed into its name field, then Return) and each
   * question that follows with the answer; a chooser still open after that
   * is cancelled.
   */
  inline SaveAsked saveUnder(std::function<void()> command, QString const &typed,
                             QString const &answer) {
    SaveAsked asked;
    BoxAnswers answers({answer, answer});
    whenModal([&](QWidget *modal) {
      QFileDialog *dialog = qobject_cast<QFileDialog *>(modal);
      QLineEdit *field = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
      if (!field) {
        modal->close();
        return;
      }
      asked.caption = dialog->windowTitle();
      // Typed over the name the chooser proposes.
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, typed);
      QTest::keyClick(field, Qt::Key_Return);
      asked.stayedOpen = dialog->isVisible();
      if (asked.stayedOpen) dialog->reject();
    });
    command();
    asked.shown = answers.shown();
    return asked;
  }
}

#endif
