#ifndef GuiIntegerParameter_h
#define GuiIntegerParameter_h

#include "GuiParameter.h"

class QLineEdit;

namespace Orva {

  //! The text field of an "integer" parameter; the field takes only integers while typing.
  class GuiIntegerParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiIntegerParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiIntegerParameter();

      iString Value() override;
      void Set(iString value) override;

    private:
      QLineEdit *p_valueEdit;  //!< The text field.
  };
}

#endif
