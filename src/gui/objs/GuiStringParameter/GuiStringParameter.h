#ifndef GuiStringParameter_h
#define GuiStringParameter_h

#include "GuiParameter.h"

class QLineEdit;

namespace Orva {

  //! The text field of a "string" parameter.
  class GuiStringParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiStringParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiStringParameter();

      iString Value() override;
      void Set(iString value) override;

    private:
      QLineEdit *p_valueEdit;  //!< The text field.
  };
}

#endif
