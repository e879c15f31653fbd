#include "MosaicTreeWidgetItem.h"

#include <QBrush>
#include <QColor>

#include "CubeDisplayProperties.h"
#include "iException.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    //! The statistic as text with six significant digits; special values show nothing.
    void setStatistic(QTreeWidgetItem *item, int column, double value) {
      if (value >= ValidMinimum) item->setText(column, QString::number(value, 'g', 6));
    }
  }

  MosaicTreeWidgetItem::MosaicTreeWidgetItem(CubeDisplayProperties *cubeDisplay,
                                             QTreeWidget *parent)
      : QTreeWidgetItem(parent, QTreeWidgetItem::UserType), m_cubeDisplay(cubeDisplay) {
    cubeDisplay->addSupport(CubeDisplayProperties::Selected);
    cubeDisplay->addSupport(CubeDisplayProperties::Color);

    setText(NameColumn, cubeDisplay->displayName());
    setStatistic(this, ResolutionColumn, cubeDisplay->resolution());
    setStatistic(this, EmissionAngleColumn, cubeDisplay->emissionAngle());
    setStatistic(this, IncidenceAngleColumn, cubeDisplay->incidenceAngle());

    setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
             Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    update(false);
  }

  MosaicTreeWidgetItem::~MosaicTreeWidgetItem() {
    m_cubeDisplay = nullptr;
  }

  /**
   * With save true, writes the check boxes and the selection (the row's own
   * or its group's) into the display properties; with false, reads colour,
   * check boxes and selection from them.
   */
  void MosaicTreeWidgetItem::update(bool save) {
    if (!m_cubeDisplay) return;

    if (save) {
      m_cubeDisplay->setShowFill(checkState(FootprintColumn) != Qt::Unchecked);
      m_cubeDisplay->setShowOutline(checkState(OutlineColumn) != Qt::Unchecked);
      m_cubeDisplay->setShowDNs(checkState(ImageColumn) != Qt::Unchecked);
      m_cubeDisplay->setShowLabel(checkState(LabelColumn) != Qt::Unchecked);
      if (parent()) m_cubeDisplay->setSelected(isSelected() || parent()->isSelected());
      return;
    }

    updateLook();

    if (parent()) {
      bool shownSelected = isSelected() || parent()->isSelected();
      switch (selectionChange(m_cubeDisplay->getValue(CubeDisplayProperties::Selected).toBool(),
                              shownSelected)) {
        case SelectRow:
          setSelected(true);
          break;
        case DeselectRowAndGroup:
          setSelected(false);
          parent()->setSelected(false);
          break;
        case KeepSelection:
          break;
      }
    }
  }

  //! Reads the colour and the check boxes from the display properties, not the selection.
  void MosaicTreeWidgetItem::updateLook() {
    if (!m_cubeDisplay) return;
    setBackground(NameColumn,
                  QBrush(m_cubeDisplay->getValue(CubeDisplayProperties::Color).value<QColor>(),
                         Qt::SolidPattern));
    setCheckState(FootprintColumn, toCheck(m_cubeDisplay->getValue(CubeDisplayProperties::ShowFill)));
    setCheckState(OutlineColumn,
                  toCheck(m_cubeDisplay->getValue(CubeDisplayProperties::ShowOutline)));
    setCheckState(ImageColumn, toCheck(m_cubeDisplay->getValue(CubeDisplayProperties::ShowDNs)));
    setCheckState(LabelColumn, toCheck(m_cubeDisplay->getValue(CubeDisplayProperties::ShowLabel)));
  }

  /**
   * How a row in a group shows its cube's selection, given whether the row
   * or its group is selected now: a selected cube that is not shown
   * selected selects its row; an unselected cube that is shown selected
   * deselects its row and its group. A cube selected through its group
   * keeps its own row unselected.
   */
  MosaicTreeWidgetItem::SelectionChange MosaicTreeWidgetItem::selectionChange(
      bool cubeSelected, bool shownSelected) {
    if (cubeSelected && !shownSelected) return SelectRow;
    if (!cubeSelected && shownSelected) return DeselectRowAndGroup;
    return KeepSelection;
  }

  /**
   * Rows compare by the tree's sort column: the texts of columns 0 to 4 as
   * strings, the statistics of columns 5 to 7 as numbers (no text reads as
   * 0); no column, or the blank column, never compares less.
   */
  bool MosaicTreeWidgetItem::operator<(QTreeWidgetItem const &other) const {
    int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column < 0 || column >= BlankColumn) return false;
    if (column >= ResolutionColumn) return text(column).toDouble() < other.text(column).toDouble();
    return text(column) < other.text(column);
  }

  //! The column's name as the header shows it; the blank column's is empty.
  QString MosaicTreeWidgetItem::treeColumnToString(TreeColumn column) {
    switch (column) {
      case NameColumn: return "Name";
      case FootprintColumn: return "Footprint";
      case OutlineColumn: return "Outline";
      case ImageColumn: return "Image";
      case LabelColumn: return "Label";
      case ResolutionColumn: return "Resolution";
      case EmissionAngleColumn: return "Emission Angle";
      case IncidenceAngleColumn: return "Incidence Angle";
      case BlankColumn: return "";
    }
    throw iException::Message(iException::ProgrammerError,
                              "Invalid tree column passed to treeColumnToString", "MosaicTreeWidgetItem", __LINE__);
  }

  Qt::CheckState MosaicTreeWidgetItem::toCheck(QVariant value) {
    return value.toBool() ? Qt::Checked : Qt::Unchecked;
  }
}
