#ifndef SaveAsDialog_h
#define SaveAsDialog_h

#include "FileDialog.h"

class QRadioButton;

namespace Orva {

  /**
   * The file dialog that saves the viewed cube: it accepts a new file name
   * and offers what to save: the whole image (0), the image as viewed (1)
   * or the image as viewed at full resolution (2).
   */
  class SaveAsDialog : public FileDialog {
      Q_OBJECT

    public:
      SaveAsDialog(QString title, QStringList &filterList, QDir &directory,
                   QWidget *parent = nullptr);
      virtual ~SaveAsDialog();

      int getSaveAsType();

      static QString cubeFileOf(QString const &name);

    public slots:
      void accept() override;

      void setFullImage(bool on);
      void setAsIs(bool on);
      void setFullResolution(bool on);

    private slots:
      void save();

    private:
      bool mayReplace();

      QRadioButton *p_fullImage;
      QRadioButton *p_exportAsIs;
      QRadioButton *p_exportFullRes;
      int p_saveAsType;
  };
}

#endif
