#include "ProcessGroundPolygons.h"

#include <memory>

#include "Application.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "UniversalGroundMap.h"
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
    m_groundMap.reset(new UniversalGroundMap(*p_outputCubes[0]->getLabel(),
                                             UniversalGroundMap::PreferCamera));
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
    Pvl label(cubeFileName);
    m_groundMap.reset(new UniversalGroundMap(label, UniversalGroundMap::PreferCamera));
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
    Pvl label(cubeFileName);
    m_groundMap.reset(new UniversalGroundMap(label, UniversalGroundMap::PreferCamera));
    ProcessPolygons::AppendOutputCube(avgFileName, countFileName);
  }


  /**
   * Converts a ring's vertices to samples and lines of the pair; a vertex
   * that does not convert repeats the last converted one, (1, 1) before any.
   * Longitudes beyond the latitudes are not used; fewer are refused before
   * anything is converted.
   */
  void ProcessGroundPolygons::Convert(std::vector<double> &lat, std::vector<double> &lon) {
    if (lon.size() < lat.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "The longitude list [" + iString((int) lon.size()) +
                                "] is shorter than the latitude list [" +
                                iString((int) lat.size()) + "]",
                                "ProcessGroundPolygons", __LINE__);
    }
    m_convertedSamples.clear();
    m_convertedLines.clear();
    double sample = 1.0, line = 1.0;
    for (std::size_t i = 0; i < lat.size(); i++) {
      if (m_groundMap->SetUniversalGround(lat[i], lon[i])) {
        sample = m_groundMap->Sample();
        line = m_groundMap->Line();
      }
      m_convertedSamples.push_back(sample);
      m_convertedLines.push_back(line);
    }
  }


  //! Converts one point; the lists stay empty when it does not convert.
  void ProcessGroundPolygons::Convert(double &lat, double &lon) {
    m_convertedSamples.clear();
    m_convertedLines.clear();
    if (m_groundMap->SetUniversalGround(lat, lon)) {
      m_convertedSamples.push_back(m_groundMap->Sample());
      m_convertedLines.push_back(m_groundMap->Line());
    }
  }


  //! Burns a ground polygon with one value per band.
  void ProcessGroundPolygons::Rasterize(std::vector<double> &lat, std::vector<double> &lon,
                                        std::vector<double> &values) {
    Convert(lat, lon);
    ProcessPolygons::Rasterize(m_convertedSamples, m_convertedLines, values);
  }


  //! Burns a ground polygon into one band.
  void ProcessGroundPolygons::Rasterize(std::vector<double> &lat, std::vector<double> &lon,
                                        int &band, double &value) {
    Convert(lat, lon);
    ProcessPolygons::Rasterize(m_convertedSamples, m_convertedLines, band, value);
  }


  //! Burns one ground point into one band.
  void ProcessGroundPolygons::Rasterize(double &lat, double &lon, int &band, double &value) {
    Convert(lat, lon);
    ProcessPolygons::Rasterize(m_convertedSamples, m_convertedLines, band, value);
  }


  //! Releases the ground map, then the pair's bricks and boundary, and closes both cubes.
  void ProcessGroundPolygons::EndProcess() {
    m_groundMap.reset();
    ProcessPolygons::EndProcess();
  }
}
