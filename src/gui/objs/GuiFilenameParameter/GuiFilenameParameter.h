#ifndef GuiFilenameParameter_h
#define GuiFilenameParameter_h

#include "GuiParameter.h"

namespace Orva {

  /**
   * The text field and file button of a "filename" parameter. The button
   * opens a file chooser set up from the model: the start location, the
   * filter, and an open or a save chooser by the parameter's file mode.
   */
  class GuiFilenameParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiFilenameParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiFilenameParameter();

      iString Value() override;
      void Set(iString value) override;

    protected slots:
      virtual void SelectFile();
  };
}

#endif
