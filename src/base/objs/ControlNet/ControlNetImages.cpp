#include "ControlNet.h"

#include "Camera.h"
#include "CameraFactory.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "iException.h"
#include "Progress.h"
#include "Pvl.h"
#include "SerialNumberList.h"

namespace Orva {
  //! Runs the a-priori computation on every point that is not ignored.
  void ControlNet::ComputeApriori() {
    for (ControlPoint *point : pointsById()) {
      if (!point->IsIgnored()) point->ComputeApriori();
    }
  }

  //! Runs the residual computation on every point; ignored points skip it themselves.
  void ControlNet::ComputeResiduals() {
    for (ControlPoint *point : pointsById()) point->ComputeResiduals();
  }

  //! Sets the images of the cubes in a list file; all cubes must share a target.
  void ControlNet::SetImages(iString const &imageListFile) {
    SerialNumberList list(std::string(imageListFile), true);
    SetImages(list);
  }

  /**
   * Makes one camera per listed cube, gives every valid measure the camera of
   * its cube and counts the valid measures per cube. Measures of ignored
   * points are handled like any other.
   */
  void ControlNet::SetImages(SerialNumberList &list, Progress *progress) {
    if (progress) {
      progress->SetText("Setting input images...");
      progress->SetMaximumSteps(list.Size());
      progress->CheckStatus();
    }

    for (int i = 0; i < list.Size(); i++) {
      std::string serial = list.SerialNumber(i);
      std::string file = list.Filename(i);
      Pvl label(file);
      std::shared_ptr<Orva::Camera> camera;
      try {
        camera.reset(CameraFactory::Create(label));
      }
      catch (iException &) {
        throw iException::Message(iException::SystemError,
                                  "Unable to create camera for cube file " + file,
                                  "ControlNet.cpp", __LINE__);
      }
      p_cameraMap[QString::fromStdString(serial)] = camera.get();
      p_measuresPerImage[serial] = 0;
      p_rejectedMeasuresPerImage[serial] = 0;
      p_cameraList.push_back(camera);
      if (progress) progress->CheckStatus();
    }

    for (ControlPoint *point : pointsById()) {
      for (QString const &serial : point->getCubeSerialNumbers()) {
        ControlMeasure *measure = point->GetMeasure(iString(serial));
        if (measure->IsIgnored()) continue;
        if (!list.HasSerialNumber(serial)) {
          throw iException::Message(iException::UserError,
                                    "Control point [" + point->GetId() + "], measure [" +
                                    serial.toStdString() +
                                    "] does not have a cube with a matching serial number",
                                    "ControlNet.cpp", __LINE__);
        }
        measure->SetCamera(p_cameraMap.value(serial));
        p_measuresPerImage[serial.toStdString()]++;
      }
    }
  }

  //! The camera at that index of the creation order.
  Orva::Camera *ControlNet::Camera(int index) {
    if (index < 0 || index >= (int) p_cameraList.size()) {
      throw iException::Message(iException::ProgrammerError,
                                "Index [" + iString(index) + "] out of range",
                                "ControlNet.cpp", __LINE__);
    }
    return p_cameraList[index].get();
  }

  int ControlNet::GetNumberOfMeasuresInImage(std::string const &serialNumber) {
    return p_measuresPerImage[serialNumber];
  }

  int ControlNet::GetNumberOfNetfitRejectedMeasuresInImage(std::string const &serialNumber) {
    return p_rejectedMeasuresPerImage[serialNumber];
  }

  void ControlNet::IncrementNumberOfRejectedMeasuresInImage(std::string const &serialNumber) {
    p_rejectedMeasuresPerImage[serialNumber]++;
  }

  //! Never lets the count go below 0.
  void ControlNet::DecrementNumberOfRejectedMeasuresInImage(std::string const &serialNumber) {
    int &count = p_rejectedMeasuresPerImage[serialNumber];
    if (count > 0) count--;
  }
}
