/*
 * Puts a type chooser above a stack of four stretch editors. The chooser's index drives the stack,
 * and only the shown page answers getStretch() and takes setStretch(). Edits and type choices both
 * leave as stretchChanged().
 */
#include "AdvancedStretch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "BinaryStretchType.h"
#include "Histogram.h"
#include "LinearStretchType.h"
#include "ManualStretchType.h"
#include "SawtoothStretchType.h"
#include "Stretch.h"

namespace Orva {

  AdvancedStretch::AdvancedStretch(Histogram &histogram, Stretch const &stretch,
                                   QString const &name, QColor const &color) : QWidget() {
    QVBoxLayout *layout = new QVBoxLayout();

    QWidget *typeRow = new QWidget();
    QHBoxLayout *typeLayout = new QHBoxLayout();
    QComboBox *types = new QComboBox();
    types->addItem("Linear", QVariant(0));
    types->addItem("Sawtooth", QVariant(1));
    types->addItem("Binary", QVariant(2));
    types->addItem("Manual", QVariant(3));
    typeLayout->addWidget(new QLabel("Stretch Type"));
    typeLayout->addWidget(types);
    typeRow->setLayout(typeLayout);
    layout->addWidget(typeRow);

    stretchTypeStack = new QStackedWidget(this);
    // The order must match the chooser's entries, since an entry's index is used as the page
    // number: Binary is entry 2 and page 2.
    StretchType *editors[] = {
      new LinearStretchType(histogram, stretch, name, color),
      new SawtoothStretchType(histogram, stretch, name, color),
      new BinaryStretchType(histogram, stretch, name, color),
      new ManualStretchType(histogram, stretch, name, color)
    };
    for (StretchType *editor : editors) {
      connect(editor, SIGNAL(stretchChanged()), this, SIGNAL(stretchChanged()));
      stretchTypeStack->addWidget(editor);
    }
    layout->addWidget(stretchTypeStack);

    // Connected before the relay below because Qt calls receivers in connection order: a slot on
    // stretchChanged() that calls getStretch() then reads the newly chosen editor.
    connect(types, SIGNAL(currentIndexChanged(int)), stretchTypeStack, SLOT(setCurrentIndex(int)));
    connect(types, SIGNAL(currentIndexChanged(int)), this, SIGNAL(stretchChanged()));

    setLayout(layout);
  }


  Stretch AdvancedStretch::getStretch() {
    return static_cast<StretchType *>(stretchTypeStack->currentWidget())->getStretch();
  }


  void AdvancedStretch::setStretch(Stretch stretch) {
    // The hidden editors keep their own stretches, and choosing another type later brings those
    // back.
    static_cast<StretchType *>(stretchTypeStack->currentWidget())->setStretch(stretch);
  }


  void AdvancedStretch::setHistogram(Histogram const &histogram) {
    // Hidden pages get it too, so a later choice of type shows the current histogram.
    for (int i = 0; i < stretchTypeStack->count(); i++) {
      static_cast<StretchType *>(stretchTypeStack->widget(i))->setHistogram(histogram);
    }
  }
}
