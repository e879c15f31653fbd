#include "MosaicSceneProject.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QRegExp>
#include <QScrollBar>
#include <QTransform>

#include "CubeDisplayProperties.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "MosaicGraphicsView.h"
#include "MosaicProjectName.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "MosaicTool.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "FileDialog.h"

namespace Orva {

  MosaicSceneProject::MosaicSceneProject(MosaicSceneWidget *scene)
      : QObject(scene), m_scene(scene) {
  }

  /**
   * The transform as 144 lower-case hexadecimal digits: its nine elements
   * as big-endian doubles, the form QDataStream writes.
   */
  QString MosaicSceneProject::transformToHex(QTransform const &transform) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream << transform;
    return QString::fromLatin1(bytes.toHex());
  }

  /**
   * The transform of 144 hexadecimal digits; a PVL error naming
   * ViewTransform when the text is not that or the transform is not finite
   * and invertible.
   */
  QTransform MosaicSceneProject::hexToTransform(QString const &hex) {
    auto refuse = [&hex]() {
      return iException::Message(iException::PvlError,
                                 "Keyword [ViewTransform] value [" + iString(hex) +
                                 "] is not a valid view transform", "MosaicSceneWidget",
                                 __LINE__);
    };
    static QRegExp const digits("[0-9a-fA-F]{144}");
    if (!digits.exactMatch(hex)) throw refuse();

    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    QDataStream stream(bytes);
    QTransform transform;
    stream >> transform;
    double const m[] = {transform.m11(), transform.m12(), transform.m13(),
                        transform.m21(), transform.m22(), transform.m23(),
                        transform.m31(), transform.m32(), transform.m33()};
    for (double v : m) {
      if (!std::isfinite(v)) throw refuse();
    }
    if (!transform.isInvertible()) throw refuse();
    return transform;
  }

  /**
   * The object "MosaicScene": Mapping, SceneVisiblePosition, the tools'
   * objects in tool order and ZOrdering; a user error without projection.
   */
  PvlObject MosaicSceneProject::toPvl() const {
    Projection *projection = m_scene->getProjection();
    if (!projection) {
      throw iException::Message(iException::UserError,
                                "Cannot save a scene without a projection to a project file",
                                "MosaicSceneWidget", __LINE__);
    }

    PvlObject output("MosaicScene");
    output.AddGroup(projection->Mapping());

    MosaicGraphicsView *view = m_scene->getView();
    PvlObject position("SceneVisiblePosition");
    position.AddKeyword(PvlKeyword("ViewTransform", iString(transformToHex(view->transform()))));
    PvlKeyword scroll("ScrollPosition");
    scroll.AddValue(iString(view->horizontalScrollBar()->value()));
    scroll.AddValue(iString(view->verticalScrollBar()->value()));
    position.AddKeyword(scroll);
    output.AddObject(position);

    for (MosaicTool *tool : m_scene->tools()) {
      iString name = tool->projectPvlObjectName();
      if (name.empty()) continue;
      PvlObject toolObject = tool->toPvl();
      toolObject.SetName(name);
      output.AddObject(toolObject);
    }

    PvlObject zOrdering("ZOrdering");
    for (MosaicSceneItem *item : m_scene->items()) {
      PvlKeyword z("ZValue");
      z.AddValue(Filename::ToStd(item->cubeDisplay()
                                     ? MosaicProjectName::of(item->cubeDisplay()->fileName())
                                     : QString()));
      z.AddValue(iString(item->zValue(), 14));
      zOrdering.AddKeyword(z, PvlContainer::Append);
    }
    output.AddObject(zOrdering);
    return output;
  }

  //! Sets the projection of the project's Mapping group and the scene rectangle.
  void MosaicSceneProject::preloadFromPvl(PvlObject const &project) {
    m_scene->setProjection(project.FindGroup("Mapping"));
    m_scene->recalcSceneRect();
  }

  /**
   * Restores the tools' objects, the z values and, last, the view's
   * transform and scroll position.
   */
  void MosaicSceneProject::fromPvl(PvlObject const &project) {
    for (MosaicTool *tool : m_scene->tools()) {
      iString name = tool->projectPvlObjectName();
      if (name.empty() || !project.HasObject(name)) continue;
      tool->fromPvl(project.FindObject(name));
    }

    if (project.HasObject("ZOrdering")) {
      PvlObject const &zOrdering = project.FindObject("ZOrdering");
      QList<MosaicSceneItem *> items = m_scene->items();
      for (int i = 0; i < zOrdering.Keywords(); i++) {
        PvlKeyword const &keyword = zOrdering[i];
        QString name = Filename::ToQt(keyword[0]);
        double z = iString(keyword[1]).ToDouble();
        for (MosaicSceneItem *item : items) {
          if (item->cubeDisplay() && item->cubeDisplay()->fileName() == name) {
            item->setZValue(z);
            break;
          }
        }
      }
    }

    if (project.HasObject("SceneVisiblePosition")) {
      PvlObject const &position = project.FindObject("SceneVisiblePosition");
      QTransform transform = hexToTransform(iString(position["ViewTransform"][0]).ToQt());
      PvlKeyword scroll = position["ScrollPosition"];
      int horizontal = iString(scroll[0]).ToInteger();
      int vertical = iString(scroll[1]).ToInteger();
      MosaicGraphicsView *view = m_scene->getView();
      view->setTransform(transform);
      // The scene holds where the saved view lay, so the scroll bars reach it. The position
      // means that only along an axis the view could scroll, one along which it showed less
      // than the scene.
      QRectF saved = transform.inverted().mapRect(
          QRectF(horizontal, vertical, view->viewport()->width(), view->viewport()->height()));
      QRectF scene = view->sceneRect();
      if (saved.width() >= scene.width()) {
        saved.setLeft(scene.left());
        saved.setRight(scene.right());
      }
      if (saved.height() >= scene.height()) {
        saved.setTop(scene.top());
        saved.setBottom(scene.bottom());
      }
      view->holdInScene(saved);
      view->horizontalScrollBar()->setValue(horizontal);
      view->verticalScrollBar()->setValue(vertical);
    }
  }

  //! "&Export View..." and "Save Entire Cube List (ordered by &view)...", children of the widget.
  QList<QAction *> MosaicSceneProject::getExportActions() {
    QAction *exportView = new QAction(m_scene);
    exportView->setText("&Export View...");
    connect(exportView, SIGNAL(triggered()), this, SLOT(exportView()));

    QAction *saveList = new QAction(m_scene);
    saveList->setText("Save Entire Cube List (ordered by &view)...");
    connect(saveList, SIGNAL(triggered()), this, SLOT(saveList()));

    return {exportView, saveList};
  }

  /**
   * Saves a picture of the whole view, scroll bars included, in the format
   * of the chosen name's suffix (".png" added when there is none).
   */
  void MosaicSceneProject::exportView() {
    auto written = [](QString const &name) {
      return QFileInfo(name).suffix().isEmpty() ? name + ".png" : name;
    };
    QString name = FileDialog::getSaveFileName(
        m_scene->parentWidget(), "Choose output file", QDir::currentPath() + "/untitled.png",
        "Images (*.png *.jpg *.tif)", written);
    if (name.isEmpty()) return;
    name = written(name);

    QPixmap picture = m_scene->getView()->grab();
    QByteArray format = QFileInfo(name).suffix().toLatin1();
    if (!FileDialog::writeWhole(name, [&](QIODevice &file) {
          return picture.save(&file, format.constData());
        })) {
      QMessageBox::information(m_scene, "Error", "Unable to save [" + name + "]",
                               QMessageBox::Ok);
    }
  }

  //! Writes the cube file names, the topmost first.
  void MosaicSceneProject::saveList() {
    QString name = QFileDialog::getSaveFileName(
        m_scene->parentWidget(), "Choose output file", QDir::currentPath() + "/files.lis",
        "List File (*.lis);;Text File (*.txt);;All Files (*.*)");
    if (name.isEmpty()) return;

    QStringList lines;
    QList<MosaicSceneItem *> sorted = m_scene->items();
    std::stable_sort(sorted.begin(), sorted.end(), &MosaicSceneWidget::zOrderGreaterThan);
    for (MosaicSceneItem *item : sorted) {
      if (item->cubeDisplay()) lines << item->cubeDisplay()->fileName();
    }
    FileDialog::writeLines(name, lines);
  }
}
