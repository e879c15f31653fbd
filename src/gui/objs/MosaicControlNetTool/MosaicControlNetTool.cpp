/*
 * Loads a control network, shows its points over the mosaic and colours the cubes by how the
 * network connects them. A file name comes from the dialog or from a project and goes to
 * loadNetwork(), which closes the previous network, reads the new one, builds the graphics item on
 * it and switches the buttons over; closeNetwork() reverses this. The item is built on the
 * network, so it has to be deleted first. The buttons pass to the tool bar that holds them and can
 * be destroyed before the tool, so objectDestroyed() clears their pointers and the methods test
 * them before use.
 */
#include "MosaicControlNetTool.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ControlNet.h"
#include "ControlNetGraphicsItem.h"
#include "CubeDisplayProperties.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "MosaicProjectName.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"

namespace Orva {

  /**
   * A tool without network and its tool-bar buttons; the scene is used only
   * through the base, so it may be null.
   */
  MosaicControlNetTool::MosaicControlNetTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_controlNet(nullptr), m_controlNetGraphics(nullptr) {
    // Makes a button without a parent and connects it both to its own slot and to
    // objectDestroyed(), so that its pointer is cleared if a tool bar deletes it. The slot comes
    // as the string that SLOT() makes, which lets one helper serve all the buttons.
    auto button = [this](QString const &text, QString const &tip, char const *slot) {
      QPushButton *b = new QPushButton(text);
      b->setToolTip(tip);
      connect(b, SIGNAL(clicked()), this, slot);
      connect(b, SIGNAL(destroyed(QObject *)), this, SLOT(objectDestroyed(QObject *)));
      return b;
    };

    m_displayControlNetButton = button(
        "Display",
        "Toggle the visibility of the control points and movement arrows in the network.",
        SLOT(displayControlNet()));
    m_displayControlNetButton->setCheckable(true);
    // Disabled until loadNetwork() succeeds, as there are no points to show or hide before that.
    m_displayControlNetButton->setEnabled(false);

    m_displayConnectivity = button(
        "Color Islands",
        "Color cubes the same if the control network has a connection between them",
        SLOT(displayConnectivity()));
    m_displayConnectivity->setEnabled(false);

    // Stays enabled from the start, since colouring the cubes at random needs no network.
    m_randomizeColors = button("Color Images", "Color all cubes differently",
                               SLOT(randomizeColors()));

    m_displayArrows = button(
        "Show Movement",
        "Show arrow from the apriori surface point to the adjusted surface point for each "
        "control point with this information",
        SLOT(displayArrows()));
    m_displayArrows->setCheckable(true);
    m_displayArrows->setEnabled(false);

    m_closeNetwork = button("Close Network", "Close the currently open control network",
                            SLOT(closeNetwork()));
    m_closeNetwork->setEnabled(false);
    // Close Network and Open Network take turns: only one of them is shown, depending on whether a
    // network is loaded.
    m_closeNetwork->setVisible(false);

    m_loadControlNetButton = button("Open Network", "Open and load a control network",
                                    SLOT(openControlNet()));

    m_controlNetFileLabel = new QLabel;
    m_controlNetFileLabel->setToolTip("The filename of the currently open control network");
    // The label goes into the tool bar like the buttons, so its destruction has to be followed
    // too.
    connect(m_controlNetFileLabel, SIGNAL(destroyed(QObject *)),
            this, SLOT(objectDestroyed(QObject *)));
  }

  /**
   * Deletes the widgets that still exist, then the network item while the
   * scene still holds it, then the network it shows.
   */
  MosaicControlNetTool::~MosaicControlNetTool() {
    QList<QWidget *> widgets = {m_displayControlNetButton, m_displayConnectivity,
                                m_randomizeColors, m_displayArrows, m_closeNetwork,
                                m_loadControlNetButton, m_controlNetFileLabel};
    for (QWidget *widget : widgets) {
      if (!widget) continue;
      // Cuts the connection to objectDestroyed() before the delete, so that the members are not
      // changed while the list is being worked through.
      disconnect(widget, nullptr, this, nullptr);
      delete widget;
    }
    // The pointers have to be null before closeNetwork() runs, because it tests them and would
    // otherwise use the widgets just deleted.
    m_displayControlNetButton = m_displayConnectivity = m_randomizeColors = nullptr;
    m_displayArrows = m_closeNetwork = m_loadControlNetButton = nullptr;
    m_controlNetFileLabel = nullptr;

    closeNetwork();
  }

  iString MosaicControlNetTool::projectPvlObjectName() const {
    return "MosaicControlNetTool";
  }

  //! The pad action: icon "HILLBLU_molecola.png", shortcut c.
  QAction *MosaicControlNetTool::getPrimaryAction() {
    // Each call makes a new action, owned by the tool.
    QAction *action = new QAction(this);
    action->setIcon(getIcon("HILLBLU_molecola.png"));
    action->setToolTip("Control Net (c)");
    action->setShortcut(Qt::Key_C);
    action->setWhatsThis(
        "<b>Function:</b>  Display and analyze a control network<br><br>This tool shows you all "
        "of the control points in your network for which a latitude/longitude can be "
        "calculated. The control points are shown as color-coded '+' marks. The control points "
        "have a right-click menu and information about them can be seen just by hovering over "
        "them.<p><b>Shortcut:</b>  c</p> ");
    return action;
  }

  //! The buttons and the file-name label that still exist, in one row.
  QWidget *MosaicControlNetTool::getToolBarWidget() {
    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    QList<QWidget *> widgets = {m_displayControlNetButton, m_displayConnectivity,
                                m_randomizeColors, m_displayArrows, m_closeNetwork,
                                m_loadControlNetButton, m_controlNetFileLabel};
    for (QWidget *widget : widgets) {
      // The layout gives the widgets to the bar as their parent, so deleting the bar deletes them
      // as well; any already destroyed has a null pointer and is left out.
      if (widget) layout->addWidget(widget);
    }
    QWidget *bar = new QWidget;
    bar->setLayout(layout);
    return bar;
  }

  //! Choosing the tool without a network asks for one.
  void MosaicControlNetTool::updateTool() {
    // The test is on the file name, not on the network: a file that failed to load keeps its name
    // and does not bring the dialog up again, while a cancelled dialog leaves the name empty and
    // is repeated the next time.
    if (isActive() && m_controlNetFile.isEmpty()) openControlNet();
  }

  //! Asks for a network file, loads it and shows it.
  void MosaicControlNetTool::openControlNet() {
    QString name = QFileDialog::getOpenFileName(
        getWidget(), "Select Control Net. File", QDir(QDir::currentPath()).dirName() + "/",
        "Control Networks (*.net);;All Files (*.*)");
    // Cancelling the dialog gives an empty name; the network already open, if there is one, then
    // stays.
    if (name.isEmpty()) return;

    m_controlNetFile = Filename::ToQt(Filename(Filename::ToStd(name)).Expanded());
    loadNetwork();
    // Setting the check mark from code does not emit clicked(), so this changes the button only
    // and does not run displayControlNet().
    if (m_displayControlNetButton) m_displayControlNetButton->setChecked(true);
  }

  /**
   * Closes the open network and reads the named one; a file that cannot be
   * read is reported and its name kept.
   */
  void MosaicControlNetTool::loadNetwork() {
    // closeNetwork() empties m_controlNetFile, so the name is held in a local copy and put back
    // afterwards.
    QString name = m_controlNetFile;
    closeNetwork();
    m_controlNetFile = name;

    if (m_controlNetFileLabel) m_controlNetFileLabel->setText(QFileInfo(name).fileName());
    // An empty name means no network: everything is closed by now and the buttons are already in
    // that state.
    if (name.isEmpty()) return;

    try {
      m_controlNet = new ControlNet(Filename::ToStd(name), nullptr);
      // The item gets the network's pointer without owning it; closeNetwork() deletes the two
      // separately.
      m_controlNetGraphics = new ControlNetGraphicsItem(m_controlNet, getWidget());
      // Something other than the tool may delete the item, for instance a scene that still holds
      // it; the pointer is then cleared and not deleted a second time.
      connect(m_controlNetGraphics, SIGNAL(destroyed(QObject *)),
              this, SLOT(objectDestroyed(QObject *)));

      // Reached only if both the network and its item were built; an exception above skips the
      // switch and leaves the buttons as closeNetwork() set them.
      if (m_displayControlNetButton) m_displayControlNetButton->setEnabled(true);
      if (m_displayConnectivity) m_displayConnectivity->setEnabled(true);
      if (m_displayArrows) m_displayArrows->setEnabled(true);
      if (m_closeNetwork) {
        m_closeNetwork->setEnabled(true);
        m_closeNetwork->setVisible(true);
      }
      if (m_loadControlNetButton) {
        m_loadControlNetButton->setEnabled(false);
        m_loadControlNetButton->setVisible(false);
      }
    }
    catch (iException &) {
      QString errors = QString::fromStdString(iException::Errors());
      // The errors were copied into the message text; clearing them keeps them out of the next
      // report.
      iException::Clear();
      QMessageBox::information(getWidget(), "Error",
                               "Invalid control network.  \n" + errors, QMessageBox::Ok);
    }
  }

  //! Shows the points exactly while Display is checked.
  void MosaicControlNetTool::displayControlNet() {
    if (m_controlNetGraphics && m_displayControlNetButton) {
      m_controlNetGraphics->setVisible(m_displayControlNetButton->isChecked());
    }
  }

  void MosaicControlNetTool::displayArrows() {
    if (m_controlNetGraphics && m_displayArrows) {
      // Follows the button's check mark, as displayControlNet() does for the points.
      m_controlNetGraphics->setArrowsVisible(m_displayArrows->isChecked());
    }
  }

  /**
   * Gives the shown cubes of each island one colour: the first cube's own,
   * unless an earlier island took it, then a random colour no island uses.
   */
  void MosaicControlNetTool::displayConnectivity() {
    if (!m_controlNet || !getWidget()) return;

    QList<CubeDisplayProperties *> displays = getWidget()->cubeDisplays();
    // Colours already given to an island. It is shared by all the islands, so that no two get the
    // same one.
    QList<QColor> used;
    for (QList<QString> const &island : m_controlNet->GetSerialConnections()) {
      QColor colour;
      for (QString const &serialNumber : island) {
        // A display is taken out of the list once found, so it is coloured once and later searches
        // are shorter. Serial numbers with no open cube give null and are skipped.
        CubeDisplayProperties *display = takeDisplay(serialNumber, displays);
        if (!display) continue;
        // Runs only for the first open cube of an island; the later ones find a valid colour and
        // take it over. Example: if island one took red and the first cube of island two is red as
        // well, random colours are drawn until one is unused, and the whole of island two gets it.
        while (!colour.isValid()) {
          QColor own = display->getValue(CubeDisplayProperties::Color).value<QColor>();
          if (!used.contains(own)) {
            // An invalid own colour is entered here too, but the loop then goes round again, finds
            // it in the list and moves on to a random colour.
            used << own;
            colour = own;
          }
          else {
            QColor random = CubeDisplayProperties::randomColor();
            if (!used.contains(random)) {
              used << random;
              colour = random;
            }
          }
        }
        display->setColor(colour);
      }
    }
  }

  void MosaicControlNetTool::randomizeColors() {
    if (!getWidget()) return;
    for (CubeDisplayProperties *display : getWidget()->cubeDisplays()) {
      // Each cube draws its own colour with no check against the others, so two can come out
      // alike.
      display->setColor(CubeDisplayProperties::randomColor());
    }
  }

  //! Takes out of the list the display whose file has that serial number.
  CubeDisplayProperties *MosaicControlNetTool::takeDisplay(
      QString serialNumber, QList<CubeDisplayProperties *> &displays) {
    // The item translates serial numbers into file names, so nothing can be matched without it.
    if (!m_controlNet || !m_controlNetGraphics) return nullptr;
    QString filename = m_controlNetGraphics->snToFilename(serialNumber);
    for (int i = 0; i < displays.size(); i++) {
      // Returning at once matters: takeAt() shortens the list, and the index would no longer fit.
      if (displays[i]->fileName() == filename) return displays.takeAt(i);
    }
    // The cube is not open in this mosaic, or an earlier call has already taken it.
    return nullptr;
  }

  //! Deletes the network item and the network and returns the buttons to "no network".
  void MosaicControlNetTool::closeNetwork() {
    if (m_controlNetGraphics) {
      ControlNetGraphicsItem *item = m_controlNetGraphics;
      // Removing the item from the scene hands its ownership back to the caller, so the delete
      // below is the only one.
      if (item->scene()) item->scene()->removeItem(item);
      // The delete emits destroyed(), and objectDestroyed() clears the member meanwhile; the local
      // pointer does not depend on it.
      delete item;
      m_controlNetGraphics = nullptr;
    }
    if (m_controlNet) {
      delete m_controlNet;
      m_controlNet = nullptr;
    }

    if (m_displayControlNetButton) {
      // Unchecked as well as disabled, so that the next network does not start with the check mark
      // of this one.
      m_displayControlNetButton->setChecked(false);
      m_displayControlNetButton->setEnabled(false);
    }
    if (m_displayConnectivity) m_displayConnectivity->setEnabled(false);
    if (m_displayArrows) {
      m_displayArrows->setChecked(false);
      m_displayArrows->setEnabled(false);
    }
    if (m_closeNetwork) {
      m_closeNetwork->setEnabled(false);
      m_closeNetwork->setVisible(false);
    }
    if (m_loadControlNetButton) {
      m_loadControlNetButton->setEnabled(true);
      m_loadControlNetButton->setVisible(true);
    }
    if (m_controlNetFileLabel) m_controlNetFileLabel->setText("");

    // Cleared last. With no name left, updateTool() asks for a file when the tool is chosen again.
    m_controlNetFile = "";
  }

  void MosaicControlNetTool::objectDestroyed(QObject *object) {
    // Only addresses are compared. When destroyed() arrives the object is already in its QObject
    // destructor, so it can no longer be used as a button, label or item.
    if (object == m_loadControlNetButton) m_loadControlNetButton = nullptr;
    else if (object == m_displayControlNetButton) m_displayControlNetButton = nullptr;
    else if (object == m_displayConnectivity) m_displayConnectivity = nullptr;
    else if (object == m_closeNetwork) m_closeNetwork = nullptr;
    else if (object == m_controlNetGraphics) m_controlNetGraphics = nullptr;
    else if (object == m_displayArrows) m_displayArrows = nullptr;
    else if (object == m_controlNetFileLabel) m_controlNetFileLabel = nullptr;
    else if (object == m_randomizeColors) m_randomizeColors = nullptr;
  }

  //! The network's file ("Null" when none) and whether its points are shown.
  PvlObject MosaicControlNetTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    obj.AddKeyword(PvlKeyword("Filename", Filename::ToStd(MosaicProjectName::of(m_controlNetFile))),
                   PvlContainer::Append);
    // Without an item, after a failed load for example, this is false, while the file name is
    // still written.
    bool visible = m_controlNetGraphics && m_controlNetGraphics->isVisible();
    obj.AddKeyword(PvlKeyword("Visible", iString(visible ? 1 : 0)), PvlContainer::Append);
    return obj;
  }

  //! Opens the named network ("Null" for none) with the points shown as saved.
  void MosaicControlNetTool::fromPvl(PvlObject const &obj) {
    QString name = Filename::ToQt(obj["Filename"][0]);
    // Turns the stored word for "no network" into the empty name that loadNetwork() takes as
    // "close only".
    if (name == "Null") name = "";
    m_controlNetFile = name;
    loadNetwork();
    if (m_controlNetGraphics && m_displayControlNetButton) {
      // Setting the check mark does not emit clicked(), so displayControlNet() is called by hand
      // to bring the points in line with it. A saved 0 unchecks the button and hides them; any
      // other integer shows them.
      m_displayControlNetButton->setChecked(iString(obj["Visible"][0]).ToInteger() != 0);
      displayControlNet();
    }
  }
}
