#ifndef EditTool_h
#define EditTool_h

#include <QLine>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QStack>

#include "Tool.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace Orva {
  class Brick;
  class MdiCubeViewport;

  /**
   * The viewer's pixel editor. It overwrites a point, a whole image line or
   * column, the pixels along a drawn line or a drawn rectangle of the
   * active viewport's gray band with a typed or picked DN or a special pixel
   * value, directly in the cube file. Every edit can be undone and redone
   * per viewport; the depth of the undo stack at the last save is kept,
   * with the redo bricks that a new edit after undoing past the save would
   * drop, so that discarding brings the file back to its last saved state
   * after any run of edits, undos and redos.
   *
   * Saving is the file tool's work: the viewer program connects
   * cubeChanged(bool), save() and saveAs() to the file tool's enableSave,
   * save and saveAs, and the file tool's saveChanges and discardChanges to
   * save(MdiCubeViewport *) and undoAll(MdiCubeViewport *).
   */
  class EditTool : public Tool {
      Q_OBJECT

    public:
      //! The shapes, as the indexes of the shape combo box.
      enum Shape { Point = 0, HorizontalLine, VerticalLine, StartEndLine, Rectangle };

      EditTool(QWidget *parent);
      virtual ~EditTool();

      //! The value the next edit writes.
      double replacementValue() const { return p_dn; }

      //! The tool-bar widgets, null until the tool bar is built.
      QComboBox *shapeComboBox() const { return p_shapeComboBox; }
      QComboBox *valueComboBox() const { return p_valTypeComboBox; }
      QLineEdit *dnField() const { return p_dnLineEdit; }
      QToolButton *undoButton() const { return p_undoButton; }
      QToolButton *redoButton() const { return p_redoButton; }
      QToolButton *saveButton() const { return p_saveButton; }
      QToolButton *saveAsButton() const { return p_saveAsButton; }

      //! Bricks on the viewport's undo or redo stack, and its depth at the last save.
      int undoDepth(MdiCubeViewport *vp) const;
      int redoDepth(MdiCubeViewport *vp) const;
      int savedDepth(MdiCubeViewport *vp) const { return p_saveMarker.value(vp, 0); }
      //! Whether the tool keeps anything for the viewport.
      bool knows(MdiCubeViewport *vp) const;

      QList<QPoint *> *LineToPoints(const QLine &line);
      void writeToCube(int iesamp, int issamp, int ieline, int isline, QList<QPoint *> *linePts);

    signals:
      void cubeChanged(bool changed);
      void save();
      void saveAs();

    public slots:
      void updateTool() override;
      void selectValType(int index);
      void changeDn();
      void undoEdit();
      void redoEdit();
      void undoAll(MdiCubeViewport *vp);
      void save(MdiCubeViewport *vp);
      void removeViewport(QObject *vp);
      void enableRubberBandTool() override;

    protected slots:
      void rubberBandComplete() override;
      void mouseButtonRelease(QPoint p, Qt::MouseButton button) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private:
      typedef QStack<Brick *> BrickStack;

      void showError(const QString &text);
      bool colorOrReopenRefused(MdiCubeViewport *vp, bool reopen);
      bool reopenedReadWrite(MdiCubeViewport *vp);
      bool shownElsewhere(MdiCubeViewport *vp);
      bool mayWrite(MdiCubeViewport *vp);
      void reportFailure();
      void follow(MdiCubeViewport *vp);
      void refresh(MdiCubeViewport *vp, const QRect &area);
      void rectangleEdit(MdiCubeViewport *vp);
      void lineEdit(MdiCubeViewport *vp);
      bool moveBrick(MdiCubeViewport *vp, QMap<MdiCubeViewport *, BrickStack *> &from,
                     QMap<MdiCubeViewport *, BrickStack *> &to);
      void keepSavedState(MdiCubeViewport *vp, BrickStack *redo, int depth);
      static void freeStack(BrickStack *stack);
      static void setEnabled(QToolButton *button, bool on);

      QComboBox *p_shapeComboBox;
      QComboBox *p_valTypeComboBox;
      QLineEdit *p_dnLineEdit;
      QToolButton *p_undoButton;
      QToolButton *p_redoButton;
      QToolButton *p_saveButton;
      QToolButton *p_saveAsButton;
      double p_dn;
      QMap<MdiCubeViewport *, BrickStack *> p_undoEdit;
      QMap<MdiCubeViewport *, BrickStack *> p_redoEdit;
      QMap<MdiCubeViewport *, int> p_saveMarker;
      //! Per viewport, bricks that bring the file from the saved depth to the last save, in writing order.
      QMap<MdiCubeViewport *, BrickStack *> p_savedTail;
      QWidget *p_parent;
  };
}

#endif
