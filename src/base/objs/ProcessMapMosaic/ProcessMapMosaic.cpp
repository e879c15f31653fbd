/*
 * Builds a mosaic in two stages: one SetOutputCube form creates or opens the file, then
 * StartProcess places the inputs one call at a time. The two list forms reduce their inputs to an
 * extent and a band count and pass these to the extent form, while the form for an existing file
 * goes through the Mapping form with m_createMosaic switched off. These paths end in openMosaic,
 * which puts the cube into p_outputCubes, where StartProcess expects it as the first entry. New
 * files get their size, Null fill and Mapping group in createMosaic before they are opened for
 * placing.
 */
#include "ProcessMapMosaic.h"

#include <cfloat>
#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>

#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "FileList.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "UniqueIOCachingAlgorithm.h"

namespace {
  // The caller passes its own __LINE__, so the error names the place of the throw and not this
  // helper.
  Orva::iException &programmer(const std::string &text, int line) {
    return Orva::iException::Message(Orva::iException::ProgrammerError, text,
                                     "ProcessMapMosaic", line);
  }

  Orva::iException &user(const std::string &text, int line) {
    return Orva::iException::Message(Orva::iException::UserError, text, "ProcessMapMosaic",
                                     line);
  }

  //! A file name without the attributes written after its first "+".
  std::string withoutAttributes(const std::string &name) {
    // Without a "+" find returns npos and the whole name is kept; "a.cub+3" becomes "a.cub".
    return name.substr(0, name.find('+'));
  }

  //! A number with 14 significant digits.
  std::string digits14(double value) {
    std::ostringstream text;
    text << std::setprecision(14) << value;
    return text.str();
  }

  //! Adds or replaces the four keywords of a latitude/longitude range.
  void setRange(Orva::PvlGroup &mapping, double minLat, double maxLat, double minLon,
                double maxLon) {
    using Orva::PvlKeyword;
    // Replace leaves one keyword of this name, whether or not the group came with a range from an
    // input label.
    mapping.AddKeyword(PvlKeyword("MinimumLatitude", digits14(minLat)), Orva::PvlGroup::Replace);
    mapping.AddKeyword(PvlKeyword("MaximumLatitude", digits14(maxLat)), Orva::PvlGroup::Replace);
    mapping.AddKeyword(PvlKeyword("MinimumLongitude", digits14(minLon)),
                       Orva::PvlGroup::Replace);
    mapping.AddKeyword(PvlKeyword("MaximumLongitude", digits14(maxLon)),
                       Orva::PvlGroup::Replace);
  }

  //! A whole number of samples or lines: floor(value + 0.5).
  int nearest(double value) {
    // floor and not a plain cast, which cuts towards zero and would shift positions left of or
    // above the mosaic: -1.7 gives floor(-1.2) = -2, a cast gives -1.
    return (int) std::floor(value + 0.5);
  }
}

namespace Orva {

  //! A mosaic process that creates the mosaic file in its SetOutputCube forms.
  ProcessMapMosaic::ProcessMapMosaic() : m_createMosaic(true) {
  }


  ProcessMapMosaic::~ProcessMapMosaic() {
  }


  /**
   * Creates the Null-filled mosaic file from a template input: its image
   * bands plus the tracking band or the count bands, and the Mapping group.
   */
  void ProcessMapMosaic::createMosaic(const std::string &templateFile, bool withAttributes,
                                      int imageBands, bool allPropagations,
                                      DidoDidributeOutput &attributes,
                                      const std::string &mosaicFile, int samples, int lines,
                                      PvlGroup &mapping) {
    // A process of its own, so the template cube stays out of this object's input list, which
    // StartProcess requires to be empty.
    ProcessByLine init;
    init.PropagateHistory(false);
    init.PropagateLabels(false);
    // The extent form sets this and switches off tables, polygons and the original label as well;
    // the Mapping form leaves those three at their defaults.
    if (allPropagations) {
      init.PropagateTables(false);
      init.PropagatePolygons(false);
      init.PropagateOriginalLabel(false);
    }
    DidoDidributeInput inAtt = withAttributes ? DidoDidributeInput(templateFile)
                                              : DidoDidributeInput();
    Cube *in = init.SetInputCube(withoutAttributes(templateFile), inAtt, 0);
    // A negative count asks for the bands of the template, as the Mapping form does.
    int bands = imageBands < 0 ? in->getBandCount() : imageBands;
    // Tracking adds one band, average overlap one count band for each image band: 3 image bands
    // become 4 or 6. Tracking is tested first, so with both set there are no count bands.
    if (m_trackingOn) bands += 1;
    else if (m_priority == AverageOverlap) bands *= 2;
    Cube *out = init.Process::SetOutputCube(mosaicFile, attributes, samples, lines, bands);
    init.GetProgress()->SetText("Initializing mosaic");
    // The template has served its purpose once the band count is read and the output exists. It
    // goes before the fill, so that the buffers given to FillNull are lines of the mosaic; in must
    // not be used after this.
    init.ClearInputCubes();
    init.StartProcess(FillNull);
    // Labels are not propagated, so this is where the mosaic gets its projection. It has to happen
    // before EndProcess finishes with the cube.
    out->putGroup(mapping);
    init.EndProcess();
  }


  //! Opens the mosaic read-write, caching the chunks of its last two I/O requests.
  Cube *ProcessMapMosaic::openMosaic(const std::string &mosaicFile) {
    // The cube is listed before it is opened, so the process holds it even if open throws. The
    // caller gets the same pointer and must leave the cube open while inputs are being placed.
    Cube *mosaic = new Cube;
    p_outputCubes.push_back(mosaic);
    mosaic->open(mosaicFile, "rw");
    mosaic->addCachingAlgorithm(new UniqueIOCachingAlgorithm(2));
    return mosaic;
  }


  /**
   * Creates the mosaic covering the latitude/longitude range of the Mapping
   * group, with the bands of the input file, and opens it.
   */
  Cube *ProcessMapMosaic::SetOutputCube(const std::string &inputFile, PvlGroup mapping,
                                        DidoDidributeOutput &attributes,
                                        const std::string &mosaicFile) {
    // StartProcess works with the first output cube alone, so a second one is refused.
    if (p_outputCubes.size() > 0) {
      throw programmer("You can only specify one output cube and projection", __LINE__);
    }
    // The corner belongs to the cube the group came from; without it CreateForCube derives one
    // from the latitude/longitude range. The group is passed by value, so the caller's copy keeps
    // its corner.
    if (mapping.HasKeyword("UpperLeftCornerX")) mapping.DeleteKeyword("UpperLeftCornerX");
    if (mapping.HasKeyword("UpperLeftCornerY")) mapping.DeleteKeyword("UpperLeftCornerY");

    if (m_createMosaic) {
      Pvl label;
      label.AddGroup(mapping);
      int samples, lines;
      // Called for what it leaves behind: the size in samples and lines and the completed Mapping
      // group in label. The projection it returns is not needed and is deleted at once.
      delete ProjectionFactory::CreateForCube(label, samples, lines, false);
      PvlGroup completed = label.FindGroup("Mapping");
      createMosaic(inputFile, true, -1, false, attributes, mosaicFile, samples, lines,
                   completed);
    }
    return openMosaic(mosaicFile);
  }


  //! Opens an existing mosaic without changing its size or label.
  Cube *ProcessMapMosaic::SetOutputCube(const std::string &mosaicFile) {
    // Makes the Mapping form skip creation and go straight to opening. The flag must be true again
    // on both ways out, or a later call meant to create a mosaic would try to open one instead,
    // hence the catch that restores it and rethrows.
    m_createMosaic = false;
    try {
      // A first look, read-only: a missing file or Mapping group throws here, before the mosaic is
      // opened for writing. It is closed again because openMosaic opens the same file.
      Cube existing;
      existing.open(mosaicFile, "r");
      PvlGroup mapping = existing.getLabel()->FindGroup("Mapping", Pvl::Traverse);
      existing.close();
      DidoDidributeOutput attributes;
      // With creation skipped, the input name, the group and the attributes have no effect on the
      // file.
      Cube *mosaic = SetOutputCube("", mapping, attributes, mosaicFile);
      m_createMosaic = true;
      return mosaic;
    }
    catch (...) {
      m_createMosaic = true;
      throw;
    }
  }


  /**
   * Creates the mosaic of an x/y extent (projection units) and a
   * latitude/longitude range in the projection of the input file, with the
   * given number of image bands, and opens it.
   */
  Cube *ProcessMapMosaic::SetOutputCube(const std::string &inputFile, double xMin, double xMax,
                                        double yMin, double yMax, double minLatitude,
                                        double maxLatitude, double minLongitude,
                                        double maxLongitude, int bands,
                                        DidoDidributeOutput &attributes,
                                        const std::string &mosaicFile) {
    Pvl fileLabel(withoutAttributes(inputFile));
    PvlGroup mapping = fileLabel.FindGroup("Mapping", Pvl::Traverse);
    // The upper left corner pairs the smallest x with the largest y, because y grows upwards while
    // lines count downwards.
    mapping["UpperLeftCornerX"] = digits14(xMin);
    mapping["UpperLeftCornerY"] = digits14(yMax);
    setRange(mapping, minLatitude, maxLatitude, minLongitude, maxLongitude);

    Pvl label;
    label.AddGroup(mapping);
    std::unique_ptr<Projection> proj(ProjectionFactory::CreateFromCube(label));
    // Rounded up, so a partial pixel at the edge gets a whole one: world positions 0.5 and 11.0
    // are 10.5 apart and give 11 samples. For the lines yMin comes first, since the lower edge has
    // the larger line number.
    int samples = (int) std::ceil(proj->ToWorldX(xMax) - proj->ToWorldX(xMin));
    int lines = (int) std::ceil(proj->ToWorldY(yMin) - proj->ToWorldY(yMax));
    proj.reset();

    if (m_createMosaic) {
      createMosaic(inputFile, false, bands, true, attributes, mosaicFile, samples, lines,
                   mapping);
    }
    return openMosaic(mosaicFile);
  }


  /**
   * Creates the mosaic covering every input of the list (the union of their
   * extents, the largest band count), and opens it.
   */
  Cube *ProcessMapMosaic::SetOutputCube(FileList &inputs, DidoDidributeOutput &attributes,
                                        const std::string &mosaicFile) {
    if (inputs.empty()) {
      throw programmer("The list does not contain any data", __LINE__);
    }
    // Reversed limits, so the first input replaces both ends of each range.
    double xMin = DBL_MAX, yMin = DBL_MAX, minLat = DBL_MAX, minLon = DBL_MAX;
    double xMax = -DBL_MAX, yMax = -DBL_MAX, maxLat = -DBL_MAX, maxLon = -DBL_MAX;
    int bands = 0;
    std::unique_ptr<Projection> previous;
    for (const std::string &file : inputs) {
      Cube cube;
      cube.open(withoutAttributes(file), "r");
      bands = std::max(bands, cube.getBandCount());
      std::unique_ptr<Projection> proj(ProjectionFactory::CreateFromCube(*cube.getLabel()));
      // The first input has nothing to be compared with; each later one is checked against the
      // input before it.
      if (previous && *proj != *previous) {
        throw user("Mapping groups do not match between cubes [" + inputs[0] + "] and [" +
                   file + "]", __LINE__);
      }
      // Pixel centres lie at whole numbers, so the outer edges of 100 samples are 0.5 and 100.5.
      // Both edges go through min and max, which makes the direction of the axis irrelevant.
      for (double x : {proj->ToProjectionX(0.5), proj->ToProjectionX(cube.getSampleCount() + 0.5)}) {
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
      }
      for (double y : {proj->ToProjectionY(0.5), proj->ToProjectionY(cube.getLineCount() + 0.5)}) {
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
      }
      // A reference into the cube's label, so the range is read before the cube is closed.
      PvlGroup &mapping = cube.getLabel()->FindGroup("Mapping", Pvl::Traverse);
      minLat = std::min(minLat, mapping["MinimumLatitude"][0].ToDouble());
      maxLat = std::max(maxLat, mapping["MaximumLatitude"][0].ToDouble());
      minLon = std::min(minLon, mapping["MinimumLongitude"][0].ToDouble());
      maxLon = std::max(maxLon, mapping["MaximumLongitude"][0].ToDouble());
      cube.close();
      previous = std::move(proj);
    }
    previous.reset();
    return SetOutputCube(inputs[0], xMin, xMax, yMin, yMax, minLat, maxLat, minLon, maxLon,
                         bands, attributes, mosaicFile);
  }


  /**
   * Creates the mosaic of a latitude/longitude range in the projection of the
   * list's inputs, which must all share it, and opens it.
   */
  Cube *ProcessMapMosaic::SetOutputCube(FileList &inputs, double minLatitude,
                                        double maxLatitude, double minLongitude,
                                        double maxLongitude, DidoDidributeOutput &attributes,
                                        const std::string &mosaicFile) {
    if (inputs.empty()) {
      throw programmer("The list does not contain any data", __LINE__);
    }
    Pvl firstLabel(withoutAttributes(inputs[0]));
    PvlGroup mapping = firstLabel.FindGroup("Mapping", Pvl::Traverse);
    setRange(mapping, minLatitude, maxLatitude, minLongitude, maxLongitude);
    // The first input's corner does not fit the new range; CreateForCube has to work out another.
    if (mapping.HasKeyword("UpperLeftCornerX")) mapping.DeleteKeyword("UpperLeftCornerX");
    if (mapping.HasKeyword("UpperLeftCornerY")) mapping.DeleteKeyword("UpperLeftCornerY");

    Pvl label;
    label.AddGroup(mapping);
    int samples, lines;
    std::unique_ptr<Projection> previous(
        ProjectionFactory::CreateForCube(label, samples, lines, false));
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    previous->XYRange(xMin, xMax, yMin, yMax);
    PvlGroup &completed = label.FindGroup("Mapping");
    // CreateForCube has written the corner into the label. It takes the place of the plain minimum
    // x and maximum y from XYRange, so the mosaic starts where the completed Mapping group says.
    xMin = iString::ToDouble(completed["UpperLeftCornerX"][0]);
    yMax = iString::ToDouble(completed["UpperLeftCornerY"][0]);

    int bands = 0;
    for (const std::string &file : inputs) {
      Cube cube;
      cube.open(withoutAttributes(file), "r");
      bands = std::max(bands, cube.getBandCount());
      std::unique_ptr<Projection> proj(ProjectionFactory::CreateFromCube(*cube.getLabel()));
      // The first input is compared with the projection made for the requested range, the
      // following ones with their predecessor.
      if (*proj != *previous) {
        throw user("Mapping groups do not match between cube [" + file + "] and [" +
                   inputs[0] + "]", __LINE__);
      }
      previous = std::move(proj);
    }
    previous.reset();
    return SetOutputCube(inputs[0], xMin, xMax, yMin, yMax, minLatitude, maxLatitude,
                         minLongitude, maxLongitude, bands, attributes, mosaicFile);
  }


  /**
   * Places one input where its projection puts it in the mosaic, at every
   * whole turn for an equatorial cylindrical projection. False, with nothing
   * written, when the input lies outside the mosaic.
   */
  bool ProcessMapMosaic::StartProcess(std::string inputFile) {
    if (p_inputCubes.size() != 0) {
      throw programmer("Input cubes already exist; do not call SetInputCube when using "
                       "ProcessMosaic::StartProcess(std::string)", __LINE__);
    }
    if (p_outputCubes.size() == 0) {
      throw programmer("An output cube must be set before calling StartProcess", __LINE__);
    }
    // The attributes are taken from the full name, the file is opened by the name without them.
    DidoDidributeInput attributes(inputFile);
    Cube *input = ProcessMosaic::SetInputCube(withoutAttributes(inputFile), attributes, 1, 1,
                                              1, 0, 0, 0);
    Cube *mosaic = p_outputCubes[0];
    Projection *inProj = input->getProjection();
    Projection *outProj = mosaic->getProjection();
    if (*inProj != *outProj) {
      throw user("Mapping groups do not match between cube [" + inputFile + "] and mosaic",
                 __LINE__);
    }

    // The centre of the input's first pixel goes to projection coordinates and from there to a
    // mosaic column. Rounding absorbs small numerical differences, so 4.9996 becomes 5. The result
    // may be below 1 when the input starts outside the mosaic.
    int outSample = nearest(outProj->ToWorldX(inProj->ToProjectionX(1.0)));
    int outLine = nearest(outProj->ToWorldY(inProj->ToProjectionY(1.0)));
    // One past the last column: 100 samples from column 5 end at 104, and endSample is 105.
    int endSample = outSample + input->getSampleCount();
    int endLine = outLine + input->getLineCount();

    // Columns in a full turn, twice the distance between longitudes 0 and 180: columns 181 and 361
    // give 360. It stays 0 for other projections, or when either point cannot be set, and the
    // input is then placed once.
    int wrap = 0;
    if (inProj->IsEquatorialCylindrical()) {
      if (outProj->SetUniversalGround(0.0, 0.0)) {
        int x0 = nearest(outProj->WorldX());
        if (outProj->SetUniversalGround(0.0, 180.0)) {
          int x180 = nearest(outProj->WorldX());
          wrap = 2 * std::abs(x180 - x0);
        }
      }
      if (wrap != 0) {
        // Moves to the leftmost copy that still reaches column 1. With wrap 360, columns 400 to
        // 499 become 40 to 139; another turn would end left of the mosaic, so the loop stops.
        while (endSample - wrap > 1) {
          outSample -= wrap;
          endSample -= wrap;
        }
      }
    }

    int mosaicSamples = mosaic->getSampleCount();
    int mosaicLines = mosaic->getLineCount();
    int samples = input->getSampleCount();
    int lines = input->getLineCount();
    // These counts serve the test below and nothing else; the placing gets the full position. An
    // input of 100 samples starting at -9 loses 1 + 9 = 10 and keeps 90.
    if (outSample < 1) samples -= 1 - outSample;
    if (outSample + samples - 1 > mosaicSamples) samples = mosaicSamples - outSample + 1;
    if (outLine < 1) lines -= 1 - outLine;
    if (outLine + lines - 1 > mosaicLines) lines = mosaicLines - outLine + 1;
    // An input ending at column 0 has endSample 1 and passes the first condition, but its count is
    // 0: starting at -99, 100 samples lose 100.
    if (endSample <= 0 || endLine <= 0 || outSample > mosaicSamples || outLine > mosaicLines ||
        samples <= 0 || lines <= 0) {
      // Without this the next call would find an input cube still set and throw.
      ClearInputCubes();
      return false;
    }

    std::string name = Filename(inputFile).Name();
    p_progress->SetText("Mosaicking " + name);
    try {
      ProcessMosaic::StartProcess(outSample, outLine, 1);
      // Further copies follow one turn apart: with wrap 360 and 800 mosaic columns, a start at 40
      // is followed by 400 and 760.
      outSample += wrap;
      // With wrap 0 the position would not advance, so that case must not enter the loop.
      while (wrap != 0 && outSample < mosaicSamples) {
        ProcessMosaic::StartProcess(outSample, outLine, 1);
        outSample += wrap;
      }
    }
    catch (iException &) {
      throw user("Unable to mosaic cube [" + name + "]", __LINE__);
    }

    WriteHistory(*mosaic);
    // Switched off once an input has been placed; an input outside the mosaic returns earlier and
    // leaves the setting as it was.
    p_propagateHistory = false;
    ClearInputCubes();
    return true;
  }


  //! Sets every pixel of the buffer to Null.
  void ProcessMapMosaic::FillNull(Buffer &buffer) {
    // Passed by createMosaic as a plain function, which is why the method is static. Null marks
    // the pixels that no input has filled yet.
    for (int i = 0; i < buffer.size(); i++) buffer[i] = Null;
  }
}
