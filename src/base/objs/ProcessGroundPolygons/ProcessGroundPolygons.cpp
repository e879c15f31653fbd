#include "ProcessGroundPolygons.h"

#include <memory>

#include "Application.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "UserInterface.h"

namespace Orva {

  //! A process with no cubes and empty converted lists.
  ProcessGroundPolygons::ProcessGroundPolygons() {
  }


  ProcessGroundPolygons::~ProcessGroundPolygons() {
  }


  //! The count cube of the parameter forms: directory, "/", base name, "-count-".
  std::string ProcessGroundPolygons::countName(const std::string &avgFileName) {
    Filename file(avgFileName);
    return file.Path() + "/" + file.Basename() + "-count-";
  }


  /**
   * Creates a map-projected pair: the size follows from the label's Mapping
   * group (its ground range and resolution), which is completed with the
   * resolution and upper-left corner and copied into both cubes.
   */
  void ProcessGroundPolygons::SetOutputCube(const std::string &avgFileName,
                                            const std::string &countFileName,
                                            DidoDidributeOutput &attributes, Pvl &map,
                                            int bands) {
    int samples, lines;
    std::unique_ptr<Projection> proj(
        ProjectionFactory::CreateForCube(map, samples, lines, false));
    ProcessPolygons::SetOutputCube(avgFileName, countFileName, attributes, samples, lines,
                                   bands);
    PvlGroup mapping = map.FindGroup("Mapping", Pvl::Traverse);
    p_outputCubes[0]->putGroup(mapping);
    p_outputCubes[1]->putGroup(mapping);
  }


  //! The map-projected pair named by an output-cube parameter.
  void ProcessGroundPolygons::SetOutputCube(const std::string &parameter, Pvl &map,
                                            int bands) {
    UserInterface &ui = Application::GetUserInterface();
    std::string avgName = ui.GetFilename(parameter, "");
    DidoDidributeOutput attributes = ui.GetOutputAttribute(parameter);
    SetOutputCube(avgName, countName(avgName), attributes, map, bands);
  }


  /**
   * Creates a pair with the size, bands and label groups of an existing cube,
   * which is opened for that and closed again.
   */
  void ProcessGroundPolygons::SetOutputCube(const std::string &avgFileName,
                                            const std::string &countFileName,
                                            DidoDidributeOutput &attributes,
                                            std::string &cubeFileName) {
    DidoDidributeInput none;
    Cube *cube = Process::SetInputCube(cubeFileName, none, 0);
    ProcessPolygons::SetOutputCube(avgFileName, countFileName, attributes,
                                   cube->getSampleCount(), cube->getLineCount(),
                                   cube->getBandCount());
    ClearInputCubes();
  }


  //! The pair after an existing cube, named by an output-cube parameter.
  void ProcessGroundPolygons::SetOutputCube(const std::string &parameter,
                                            std::string &cubeFileName) {
    UserInterface &ui = Application::GetUserInterface();
    std::string avgName = ui.GetFilename(parameter, "");
    DidoDidributeOutput attributes = ui.GetOutputAttribute(parameter);
    SetOutputCube(avgName, countName(avgName), attributes, cubeFileName);
  }


  //! Reopens an existing pair whose geometry is that of the named cube.
  void ProcessGroundPolygons::AppendOutputCube(std::string &cubeFileName,
                                               const std::string &avgFileName,
                                               const std::string &countFileName) {
    (void) cubeFileName;
    ProcessPolygons::AppendOutputCube(avgFileName, countFileName);
  }


  //! Releases the pair's bricks and boundary and closes both cubes.
  void ProcessGroundPolygons::EndProcess() {
    ProcessPolygons::EndProcess();
  }
}
