#ifndef PvlEditDialog_h
#define PvlEditDialog_h

#include <QDialog>

class QPushButton;
class QTextEdit;
class QWidget;

namespace Orva {
  class Pvl;

  /**
   * A dialog that shows the text of the file a PVL document was read from,
   * lets the user edit it and saves it, once it parses, as a registration
   * template under a name chosen in a save-file chooser.
   *
   * What is written is the parsed document in its formatted form, not the
   * typed text. The dialog keeps no document of its own: each save parses
   * the text anew. Errors are shown in a warning box and cleared, so the
   * program goes on.
   */
  class PvlEditDialog : public QDialog {
      Q_OBJECT

    public:
      PvlEditDialog(Pvl &pvl, QWidget *parent = nullptr);

    private slots:
      void enableSaveButton();
      void saveTextEdit();

    private:
      friend class PvlEditDialogTestAccess;

      void showErrors();

      QTextEdit *p_pvlEdit;        //!< The text of the document's file.
      QPushButton *p_saveButton;   //!< "Save Changes &As...", enabled by the first edit.
  };
}

#endif
