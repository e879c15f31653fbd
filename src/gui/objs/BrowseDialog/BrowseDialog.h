#ifndef BrowseDialog_h
#define BrowseDialog_h

#include <QDir>
#include <QString>
#include <QStringList>

#include "FileDialog.h"

class QCloseEvent;
class QWidget;

namespace Orva {

  /**
   * The file dialog of the viewer's Browse command. Its "View" button shows
   * the selected cube through fileSelected(QString) and leaves the dialog
   * open, so the user can step from one cube to the next; every way the
   * dialog would otherwise end with a result (accept, Enter, a double click,
   * Escape) does the same. Only its "Close" button or the window's close box
   * close it.
   *
   * The caller owns the filter list and the folder and keeps both alive as
   * long as the dialog.
   */
  class BrowseDialog : public FileDialog {
      Q_OBJECT

    public:
      BrowseDialog(QString title, QStringList &filterList, QDir &directory,
                   QWidget *parent = nullptr);

    public slots:
      void displayCube();
      void done(int result) override;

    protected:
      void closeEvent(QCloseEvent *event) override;

    private:
      QDir *p_dir;     //!< The caller's folder, where the next dialog starts.
      bool p_closing;  //!< Set while the dialog is being closed.
  };
}

#endif
