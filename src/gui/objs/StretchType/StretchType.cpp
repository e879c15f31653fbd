/*
 * Provides the common body of a stretch editor: a histogram graph, a read-only table of pairs and
 * a save button around one working stretch. Code that changes p_stretch emits stretchChanged(),
 * which refreshes first the graph and then the table from it. The main layout is filled here but
 * not installed, and its row 1 stays free for a derived editor's controls.
 */
#include "StretchType.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include "FileDialog.h"
#include "Histogram.h"
#include "HistogramWidget.h"
#include "Stretch.h"

namespace Orva {

  // The Stretch argument is not read: p_stretch starts default-constructed, so the caller's pairs
  // are not in it when this constructor returns.
  StretchType::StretchType(Histogram const &histogram, Stretch const &, QString const &name,
                           QColor const &color) : QWidget() {
    p_histogram = new Histogram(histogram);
    p_stretch = new Stretch;

    p_graph = new HistogramWidget("Visible " + name + " Hist", color.lighter(110),
                                  color.darker(110));
    p_graph->setHistogram(*p_histogram);
    p_graph->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    p_graph->setMinimumSize(QSize(250, 200));

    p_mainLayout = new QGridLayout();
    p_mainLayout->addWidget(p_graph, 0, 0);

    p_table = createStretchTable();

    connect(this, SIGNAL(stretchChanged()), this, SLOT(updateGraph()));
    connect(this, SIGNAL(stretchChanged()), this, SLOT(updateTable()));

    p_mainLayout->addWidget(p_table, 2, 0);

    QPushButton *saveButton = new QPushButton("Save Stretch Pairs...");
    connect(saveButton, SIGNAL(clicked(bool)), this, SLOT(savePairs()));
    p_mainLayout->addWidget(saveButton, 3, 0);

    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    p_graph->setSizePolicy(policy);
  }


  StretchType::~StretchType() {
    // These two are plain heap copies with no Qt parent, so they need deleting by hand; child
    // widgets are deleted by QWidget.
    delete p_histogram;
    delete p_stretch;
  }


  Stretch StretchType::getStretch() {
    return *p_stretch;
  }


  void StretchType::setHistogram(Histogram const &histogram) {
    p_graph->setHistogram(histogram);
    *p_histogram = histogram;
    // Runs after the histogram is replaced, so whatever is worked out from p_histogram here sees
    // the new range.
    setStretch(*p_stretch);
  }


  QTableWidget *StretchType::createStretchTable() {
    QTableWidget *table = new QTableWidget(0, 2);
    table->setHorizontalHeaderLabels(QStringList() << "Input" << "Output");
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    return table;
  }


  void StretchType::updateTable() {
    Stretch stretch = getStretch();
    // Rows must exist before setItem() can fill them, and shrinking the count drops rows left from
    // a longer stretch. The table owns its items and deletes the one a new item replaces.
    p_table->setRowCount(stretch.Pairs());
    for (int i = 0; i < stretch.Pairs(); i++) {
      QTableWidgetItem *input = new QTableWidgetItem(QString("%1").arg(stretch.Input(i)));
      input->setTextAlignment(Qt::AlignCenter);
      QTableWidgetItem *output = new QTableWidgetItem(QString("%1").arg(stretch.Output(i)));
      output->setTextAlignment(Qt::AlignCenter);
      p_table->setItem(i, 0, input);
      p_table->setItem(i, 1, output);
      p_table->setMinimumSize(QSize(200, 100));
    }
  }


  void StretchType::updateGraph() {
    p_graph->setStretch(*p_stretch);
  }


  void StretchType::savePairs() {
    QString fileName = QFileDialog::getSaveFileName(parentWidget(),
        "Choose filename to save under", ".", "Text Files (*.txt)");
    // A cancelled dialog returns an empty name, which ends the save without a message.
    if (fileName.isEmpty()) return;

    QByteArray line = QByteArray::fromStdString(getStretch().Text()) + "\n";
    // A short write or a failed flush on close is not a saved file.
    bool saved = FileDialog::writeWhole(fileName, [&line](QIODevice &file) {
      // write() returns the number of bytes taken, or -1 on error, so comparing it with the full
      // size catches both partial and failed writes.
      return file.write(line) == line.size();
    });
    if (!saved) {
      QMessageBox::critical(parentWidget(), "Error", "Cannot open file, please check permissions",
                            QMessageBox::Ok);
    }
  }
}
