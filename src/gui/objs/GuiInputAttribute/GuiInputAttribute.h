#ifndef GuiInputAttribute_h
#define GuiInputAttribute_h

#include <string>

#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace Orva {

  /**
   * The modal dialog that edits the band selection of an input cube name:
   * all bands, or a band list. One dialog serves the whole process.
   */
  class GuiInputAttribute : public QDialog {
      Q_OBJECT

    public:
      GuiInputAttribute(QWidget *parent);
      ~GuiInputAttribute();

      static int GetAttributes(const std::string &defaultAttribute, std::string &newAttribute,
                               const std::string &title, QWidget *parent);

      void SetAttributes(const std::string &value);
      std::string GetAttributes();

    private:
      friend class GuiTestAccess;
      QLineEdit *p_bandEdit;       //!< The band list.
      QButtonGroup *p_bandGroup;   //!< "All Bands" and "Band List".
  };
}

#endif
