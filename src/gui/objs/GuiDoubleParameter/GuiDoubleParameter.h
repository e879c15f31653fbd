#ifndef GuiDoubleParameter_h
#define GuiDoubleParameter_h

#include "GuiParameter.h"

class QLineEdit;

namespace Orva {

  //! The text field of a "double" parameter; the field takes only floating-point numbers while typing.
  class GuiDoubleParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiDoubleParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiDoubleParameter();

      iString Value() override;
      void Set(iString value) override;

    private:
      QLineEdit *p_valueEdit;  //!< The text field.
  };
}

#endif
