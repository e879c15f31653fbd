#include "GuiParameterFactory.h"

#include "GuiBooleanParameter.h"
#include "GuiComboBoxParameter.h"
#include "GuiCubeParameter.h"
#include "GuiDoubleParameter.h"
#include "GuiFilenameParameter.h"
#include "GuiIntegerParameter.h"
#include "GuiListParameter.h"
#include "GuiStringParameter.h"
#include "iException.h"
#include "UserInterface.h"

namespace Orva {

  /**
   * The widget of a parameter: a combo box or a radio list for a parameter
   * with list options, else the kind its type text names (exact, case
   * sensitive). Another type text is a programmer error.
   */
  GuiParameter *GuiParameterFactory::Create(QGridLayout *grid, UserInterface &ui,
                                            int group, int param) {
    std::string type = ui.ParamType(group, param);
    if (ui.ParamListSize(group, param) > 0) {
      if (type == "combo") return new GuiComboBoxParameter(grid, ui, group, param);
      return new GuiListParameter(grid, ui, group, param);
    }
    if (type == "cube") return new GuiCubeParameter(grid, ui, group, param);
    if (type == "filename") return new GuiFilenameParameter(grid, ui, group, param);
    if (type == "string") return new GuiStringParameter(grid, ui, group, param);
    if (type == "integer") return new GuiIntegerParameter(grid, ui, group, param);
    if (type == "double") return new GuiDoubleParameter(grid, ui, group, param);
    if (type == "boolean") return new GuiBooleanParameter(grid, ui, group, param);
    throw iException::Message(iException::ProgrammerError,
        "Invalid parameter type in XML [" + type + "]", "GuiParameterFactory.cpp", __LINE__);
  }
}
