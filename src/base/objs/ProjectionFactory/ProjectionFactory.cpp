#include "ProjectionFactory.h"

#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  Plugin ProjectionFactory::m_projPlugin;

  Projection *ProjectionFactory::Create(Pvl &label, bool defaultsAllowed) {
    // Both tables go into one document, the working directory's first, so its
    // groups win lookups by name. Read errors here are not wrapped.
    if (m_projPlugin.FileName().empty()) {
      Filename localFile("Projection.plugin");
      if (localFile.Exists()) m_projPlugin.Read(localFile.Expanded());
      Filename systemFile("$ZEZUZODU/lib/Projection.plugin");
      if (systemFile.Exists()) m_projPlugin.Read(systemFile.Expanded());
    }

    try {
      PvlGroup &mapping = label.FindGroup("Mapping", Pvl::Traverse);
      std::string name = mapping.FindKeyword("ProjectionName")[0];
      void *routine = nullptr;
      try {
        routine = m_projPlugin.GetPlugin(name);
      }
      catch (iException &) {
        throw iException::Message(iException::SystemError,
            "Unsupported projection, unable to find plugin for [" + name + "]",
            "ProjectionFactory.cpp", __LINE__);
      }
      typedef Projection *(*ProjectionRoutine)(Pvl &, bool);
      return ((ProjectionRoutine) routine)(label, defaultsAllowed);
    }
    catch (iException &) {
      throw iException::Message(iException::IoError,
          "Unable to initialize Projection information from group [Mapping]",
          "ProjectionFactory", __LINE__);
    }
  }

  Projection *ProjectionFactory::CreateFromCube(Pvl &label) {
    try {
      PvlGroup &mapping = label.FindGroup("Mapping", Pvl::Traverse);
      iString(mapping.FindKeyword("PixelResolution")[0]).ToDouble();
      iString(mapping.FindKeyword("UpperLeftCornerX")[0]).ToDouble();
      iString(mapping.FindKeyword("UpperLeftCornerY")[0]).ToDouble();

      Projection *projection = Create(label, true);

      // The projection's world mapper and corner are set through the map
      // projection classes, which this build of the library does not hold.
      delete projection;
      throw iException::Message(iException::ProjectionError,
          "Map projections are not available in this build of the library",
          "ProjectionFactory", __LINE__);
    }
    catch (iException &) {
      std::string message = "Unable to initialize cube projection";
      if (!label.FileName().empty()) message += " from file [" + label.FileName() + "]";
      throw iException::Message(iException::ProjectionError, message, "ProjectionFactory",
                                __LINE__);
    }
  }

  Projection *ProjectionFactory::CreateFromCube(Cube &cube) {
    return CreateFromCube(*cube.getLabel());
  }
}
