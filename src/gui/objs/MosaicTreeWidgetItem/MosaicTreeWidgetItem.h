#ifndef MosaicTreeWidgetItem_h
#define MosaicTreeWidgetItem_h

#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

namespace Orva {

  class CubeDisplayProperties;

  /**
   * One cube row of the mosaic file list: the cube's name on its display
   * colour, four check boxes (fill, outline, image data, label) and three
   * camera statistics. The row reads and writes its cube's display
   * properties, which it does not own.
   */
  class MosaicTreeWidgetItem : public QTreeWidgetItem {
    public:
      //! The columns of the file list.
      enum TreeColumn {
        NameColumn = 0,
        FootprintColumn,
        OutlineColumn,
        ImageColumn,
        LabelColumn,
        ResolutionColumn,
        EmissionAngleColumn,
        IncidenceAngleColumn,
        BlankColumn
      };

      MosaicTreeWidgetItem(CubeDisplayProperties *cubeDisplay, QTreeWidget *parent = nullptr);
      virtual ~MosaicTreeWidgetItem();

      //! The cube's display properties, or null after forgetDisplay().
      CubeDisplayProperties *cubeDisplay() const { return m_cubeDisplay; }
      //! Stops following the display properties (they are being destroyed).
      void forgetDisplay() { m_cubeDisplay = nullptr; }

      //! What showing the cube's selection does to a row's selection.
      enum SelectionChange {
        KeepSelection,      //!< the row shows the cube's selection already
        SelectRow,          //!< the row becomes selected
        DeselectRowAndGroup //!< the row and its group become unselected
      };

      void update(bool save);
      void updateLook();
      static SelectionChange selectionChange(bool cubeSelected, bool shownSelected);
      bool operator<(QTreeWidgetItem const &other) const override;

      static QString treeColumnToString(TreeColumn column);

    private:
      static Qt::CheckState toCheck(QVariant value);

      CubeDisplayProperties *m_cubeDisplay;
  };
}

#endif
