#ifndef GuiOutputAttribute_h
#define GuiOutputAttribute_h

#include <string>

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace Orva {
  class DidoDidributeOutput;

  /**
   * The modal dialog that edits the attributes of an output cube name:
   * pixel type with its range, label attachment, layout and byte order.
   * One dialog serves the whole process.
   */
  class GuiOutputAttribute : public QDialog {
      Q_OBJECT

    public:
      GuiOutputAttribute(QWidget *parent);
      ~GuiOutputAttribute();

      static int GetAttributes(const std::string &defaultAttribute, std::string &newAttribute,
                               const std::string &title, bool allowProp, QWidget *parent);
      static std::string WrittenForm(DidoDidributeOutput const &attribute);

      void SetAttributes(const std::string &value);
      std::string GetAttributes();
      void SetPropagation(bool enabled);

    private:
      friend class GuiTestAccess;
      QRadioButton *p_propagate;
      QRadioButton *p_unsignedByte;
      QRadioButton *p_signedWord;
      QRadioButton *p_real;
      QLineEdit *p_minimumEdit;
      QLineEdit *p_maximumEdit;
      QRadioButton *p_attached;
      QRadioButton *p_detached;
      QRadioButton *p_tiled;
      QRadioButton *p_bsq;
      QRadioButton *p_lsb;
      QRadioButton *p_msb;
      bool p_propagation;  //!< Whether the Propagate choice is offered.
  };
}

#endif
