#ifndef FileTool_h
#define FileTool_h

#include <functional>

#include <QDir>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "SaveAsDialog.h"
#include "Tool.h"

class QAction;
class QMenu;
class QPrinter;
class QToolBar;
class QWidget;

namespace Orva {
  class Buffer;
  class Cube;
  class MdiCubeViewport;
  class SaveAsDialog;
  class Workspace;

  /**
   * The viewer's "&File" menu: opens and browses cubes into the workspace,
   * commits or discards a viewport's edits, writes a viewport's What's This
   * information as PVL, exports or prints the visible part of the active
   * viewport, closes all viewports and ends the viewer. The tool is always
   * active and follows the active viewport from its construction on.
   */
  class FileTool : public Tool {
      Q_OBJECT

    public:
      FileTool(QWidget *parent);
      virtual ~FileTool();

      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolbar) override;
      void addTo(Workspace *ws) override;

      //! The nine actions, in menu order.
      QAction *openAction() const { return p_open; }
      QAction *browseAction() const { return p_browse; }
      QAction *saveAction() const { return p_save; }
      QAction *saveAsAction() const { return p_saveAs; }
      QAction *saveInfoAction() const { return p_saveInfo; }
      QAction *exportViewAction() const { return p_exportView; }
      QAction *printAction() const { return p_print; }
      QAction *closeAllAction() const { return p_closeAll; }
      QAction *exitAction() const { return p_exit; }

      //! The shared filter list of the tool's file dialogs.
      QStringList &filterList() { return p_filterList; }
      //! The folder where the next Open or Browse dialog starts.
      QDir &directory() { return p_dir; }
      //! The file last chosen for Export View.
      QString lastFile() const { return p_lastFile; }
      //! The process-wide printer, or null before the first print.
      static QPrinter *printer();

      void copyCubeDetails(QString const &name, Cube *source, Cube *output,
                           int samples, int lines, int bands);
      void saveAsFullImage(Cube *source, Cube *output);
      void saveAs_FullResolution(Cube *source, Cube *output, int samples, int lines);
      bool saveAs_AsIs(Cube *source, QString const &name);
      void saveAsReducedCube(Cube *source, QString const &name);
      bool saveAsEnlargedCube(Cube *source, QString const &name);
      static void copy(Buffer &in, Buffer &out);

      //! The save-as dialog of the last Save As, or null.
      SaveAsDialog *saveAsDialog() const { return p_saveAsDialog; }

      //! The print dialog's answer; replaceable so that printing can be driven without a screen.
      static std::function<bool(QPrinter *, QWidget *)> &printDialog();

    signals:
      void fileSelected(QString file);
      void saveChanges(MdiCubeViewport *viewport);
      void discardChanges(MdiCubeViewport *viewport);

    public slots:
      virtual void open();
      virtual void browse();
      void print();
      void confirmSave();
      virtual void save();
      virtual void saveAs();
      virtual void saveInfo();
      virtual void exportView();
      virtual bool closeAll();
      virtual void exit();
      void enableSave(bool enable);
      void discard();
      void saveAsCubeByOption(QString name);
      void updateTool() override;

    protected:
      QString menuName() const override;

    private:
      void addStandardFilters();
      void showError(const QString &text);
      bool alreadyOpen(QString const &name) const;
      void removeFailedOutput(Cube *output, QString const &name);

      QStringList p_filterList;
      QDir p_dir;
      QAction *p_open;
      QAction *p_browse;
      QAction *p_print;
      QAction *p_save;
      QAction *p_saveAs;
      QAction *p_saveInfo;
      QAction *p_exportView;
      QAction *p_closeAll;
      QAction *p_exit;
      QWidget *p_parent;
      QString p_lastFile;
      QPointer<Workspace> p_workspace;
      QPointer<MdiCubeViewport> p_connected;
      QPointer<SaveAsDialog> p_saveAsDialog;
  };
}

#endif
