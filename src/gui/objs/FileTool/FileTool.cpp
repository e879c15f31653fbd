#include "FileTool.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPair>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>

#include <cmath>
#include <memory>

#include "Blob.h"
#include "BrowseDialog.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Enlarge.h"
#include "Filename.h"
#include "iException.h"
#include "Interpolator.h"
#include "iString.h"
#include "Brick.h"
#include "LineManager.h"
#include "Nearest.h"
#include "OriginalLabel.h"
#include "PagePrinter.h"
#include "ProcessByLine.h"
#include "ProcessRubberSheet.h"
#include "SaveAsDialog.h"
#include "SubArea.h"
#include "CubeViewport.h"
#include "FileDialog.h"
#include "MdiCubeViewport.h"
#include "Pvl.h"
#include "Workspace.h"

namespace Orva {

  namespace {
    const QString cubeFilter = "Orva cubes (*.cub)";

    //! One action of the menu, parented to the tool's parent widget.
    QAction *makeAction(QWidget *parent, const QString &text, const QString &toolTip,
                        const QString &whatsThis, const QKeySequence &shortcut,
                        const QString &iconFile, const QString &iconDir) {
      QAction *action = new QAction(parent);
      action->setText(text);
      if (!toolTip.isEmpty()) action->setToolTip(toolTip);
      action->setWhatsThis(whatsThis);
      if (!shortcut.isEmpty()) action->setShortcut(shortcut);
      if (!iconFile.isEmpty()) action->setIcon(QPixmap(iconDir + "/" + iconFile));
      return action;
    }

    QString help(const QString &function, const QString &shortcut = QString()) {
      QString text = "<b>Function:</b> " + function;
      if (!shortcut.isEmpty()) text += "<p><b>Shortcut:</b> " + shortcut + "</p>";
      return text;
    }

    QPrinter *&sharedPrinter() {
      static QPrinter *printer = nullptr;
      return printer;
    }
  }

  FileTool::FileTool(QWidget *parent)
    : Tool(parent), p_dir("/thisDirDoesNotExist!"), p_parent(parent) {
    const QString icons = iconDirectory();
    p_open = makeAction(parent, "&Open...", "Open cube",
                        help("Open an <i>Orva cube</i> in a new viewport",
                             "Ctrl+O") +
                        "<p><b>Hint:</b> Use Ctrl or Shift in the file dialog to open "
                        "several cubes</p>",
                        Qt::CTRL + Qt::Key_O, "fileopen.png", icons);
    p_browse = makeAction(parent, "&Browse...", "Browse cubes",
                          help("Browse <i>Orva cubes</i> in a new viewport", "Ctrl+B"),
                          Qt::CTRL + Qt::Key_B, "", icons);
    p_save = makeAction(parent, "&Save", "Save",
                        help("Save changes to the current cube", "Ctrl+S"),
                        Qt::CTRL + Qt::Key_S, "filesave.png", icons);
    p_saveAs = makeAction(parent, "Save &As...", "Save As",
                          help("Save the current cube to a chosen location"),
                          QKeySequence(), "filesaveas.png", icons);
    p_saveInfo = makeAction(parent, "Save &Info...", "Save Info",
                            help("Save the current cube's What's This information to a "
                                 "chosen location"),
                            QKeySequence(), "filesaveas.png", icons);
    p_exportView = makeAction(parent, "Export View", "Export View",
                              help("Save the visible contents of the active viewport as a "
                                   "png, jpg or tiff image") +
                              "<p><b>Hint:</b> Your local installation of Qt may not support "
                              "every format; you may need to reinstall Qt</p>",
                              QKeySequence(), "fileexport.png", icons);
    p_print = makeAction(parent, "&Print...", "Print",
                         help("Print the visible contents of the active viewport", "Ctrl+P"),
                         Qt::CTRL + Qt::Key_P, "fileprint.png", icons);
    p_closeAll = makeAction(parent, "&Close All...", "Close All",
                            help("Close all cube viewports"), QKeySequence(), "", icons);
    p_exit = makeAction(parent, "E&xit", "", help("Quit Pixscope", "Ctrl+Q"),
                        Qt::CTRL + Qt::Key_Q, "fileclose.png", icons);

    connect(p_open, SIGNAL(triggered()), this, SLOT(open()));
    connect(p_browse, SIGNAL(triggered()), this, SLOT(browse()));
    connect(p_save, SIGNAL(triggered()), this, SLOT(confirmSave()));
    connect(p_saveAs, SIGNAL(triggered()), this, SLOT(saveAs()));
    connect(p_saveInfo, SIGNAL(triggered()), this, SLOT(saveInfo()));
    connect(p_exportView, SIGNAL(triggered()), this, SLOT(exportView()));
    connect(p_print, SIGNAL(triggered()), this, SLOT(print()));
    connect(p_exit, SIGNAL(triggered()), this, SLOT(exit()));

    for (QAction *a : {p_save, p_saveAs, p_saveInfo, p_exportView, p_print}) a->setEnabled(false);

    activate(true);
  }

  FileTool::~FileTool() {}

  QString FileTool::menuName() const {
    return "&File";
  }

  void FileTool::addTo(QMenu *menu) {
    for (QAction *a : {p_open, p_browse, p_save, p_saveAs, p_saveInfo, p_exportView, p_print,
                       p_closeAll, p_exit}) {
      menu->addAction(a);
    }
  }

  void FileTool::addToPermanent(QToolBar *toolbar) {
    for (QAction *a : {p_open, p_exportView, p_print, p_exit}) toolbar->addAction(a);
  }

  void FileTool::addTo(Workspace *ws) {
    p_workspace = ws;
    Tool::addTo(ws);
    connect(this, SIGNAL(fileSelected(QString)), ws, SLOT(addCubeViewport(QString)));
    connect(p_closeAll, SIGNAL(triggered()), ws, SLOT(closeAllSubWindows()));
  }

  void FileTool::updateTool() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) {
      p_connected = nullptr;
      for (QAction *a : {p_print, p_save, p_exportView, p_saveAs, p_saveInfo}) a->setEnabled(false);
      return;
    }
    if (vp != p_connected) {
      if (p_connected) {
        p_save->setEnabled(Workspace::captionOf(vp).endsWith("*"));
        disconnect(p_connected, SIGNAL(saveChanges()), this, SLOT(save()));
        disconnect(p_connected, SIGNAL(discardChanges()), this, SLOT(discard()));
      }
      p_connected = vp;
      connect(vp, SIGNAL(saveChanges()), this, SLOT(save()));
      connect(vp, SIGNAL(discardChanges()), this, SLOT(discard()));
    }
    for (QAction *a : {p_print, p_exportView, p_saveAs, p_saveInfo}) a->setEnabled(true);
  }

  void FileTool::showError(const QString &text) {
    QMessageBox::information(p_parent, "Error", text, QMessageBox::Ok);
  }

  void FileTool::confirmSave() {
    QMessageBox box(QMessageBox::Question, "Save File?", "Are you sure you want to save this file?",
                    QMessageBox::NoButton, p_parent);
    QPushButton *saveButton = box.addButton("&Save", QMessageBox::AcceptRole);
    QPushButton *cancelButton = box.addButton("&Cancel", QMessageBox::RejectRole);
    box.setDefaultButton(saveButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    if (box.clickedButton() == static_cast<QAbstractButton *>(saveButton)) save();
  }

  void FileTool::save() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) {
      showError("No active cube to save");
      return;
    }
    emit saveChanges(vp);
    p_save->setEnabled(false);
    vp->reopenReadWrite();
  }

  void FileTool::discard() {
    emit discardChanges(cubeViewport());
  }

  void FileTool::enableSave(bool enable) {
    p_save->setEnabled(enable);
  }

  void FileTool::addStandardFilters() {
    if (!p_filterList.contains(cubeFilter, Qt::CaseSensitive)) {
      p_filterList.append(cubeFilter);
      p_filterList.append("All files (*)");
    }
    if (!p_dir.exists()) p_dir = QDir::current();
  }

  void FileTool::open() {
    addStandardFilters();
    FileDialog *dialog = new FileDialog("Open", p_filterList, p_dir, p_parent);
    dialog->show();
    if (p_workspace) {
      connect(dialog, SIGNAL(fileSelected(QString)), p_workspace, SLOT(addCubeViewport(QString)));
    }
  }

  void FileTool::browse() {
    addStandardFilters();
    BrowseDialog *dialog = new BrowseDialog("Browse", p_filterList, p_dir, p_parent);
    dialog->show();
    if (p_workspace) {
      connect(dialog, SIGNAL(fileSelected(QString)), p_workspace, SLOT(addBrowseView(QString)));
    }
  }

  void FileTool::saveAs() {
    if (!cubeViewport()) {
      showError("No active cube to save");
      return;
    }
    if (!p_filterList.contains(cubeFilter, Qt::CaseSensitive)) p_filterList.append(cubeFilter);
    if (!p_dir.exists()) p_dir = QDir(p_lastFile);
    delete p_saveAsDialog;
    p_saveAsDialog = new SaveAsDialog("Save As", p_filterList, p_dir, p_parent);
    connect(p_saveAsDialog, SIGNAL(fileSelected(QString)), this, SLOT(saveAsCubeByOption(QString)));
    p_saveAsDialog->show();
  }

  namespace {
    //! The file name without the attributes after "+".
    QString withoutAttributes(QString const &name) {
      int plus = name.indexOf('+');
      return plus < 0 ? name : name.left(plus);
    }
  }

  namespace {
    /**
     * The files a save under a name may replace (its cube file and a separate
     * label beside it), moved aside while the save writes its own: put back
     * when the save fails, so that a failed save leaves the cube it was to
     * replace as it was; once the save is whole, the replaced ones go. A link,
     * a file the new one would not stand for, or a file that cannot be moved,
     * is written over as before.
     */
    class FilesAside {
      public:
        explicit FilesAside(QString const &name) {
          QFileInfo cube(SaveAsDialog::cubeFileOf(name));
          QString label = cube.dir().filePath(cube.completeBaseName() + ".lbl");
          for (QString const &path : {cube.filePath(), label}) {
            QFileInfo info(path);
            // A file a new one would not stand for (several names, another
            // user's, read-only: see ReplaceableBeside) stays where it is.
            if (!info.exists() || info.isSymLink() || !ReplaceableBeside(Filename::ToStd(path))) {
              continue;
            }
            QString aside;
            for (int n = 0; aside.isEmpty() || QFileInfo::exists(aside); n++) {
              aside = path + ".replaced" + (n ? QString::number(n) : QString());
            }
            if (QFile::rename(path, aside)) m_moved.append({path, aside});
          }
        }
        //! The save is whole: what it wrote stays, and the files it replaced go.
        void keep() {
          for (auto const &moved : m_moved) {
            if (QFileInfo::exists(moved.first)) QFile::remove(moved.second);
            else QFile::rename(moved.second, moved.first);
          }
          m_moved.clear();
        }
        ~FilesAside() {
          for (auto const &moved : m_moved) {
            QFile::remove(moved.first);
            QFile::rename(moved.second, moved.first);
          }
        }
        FilesAside(FilesAside const &) = delete;
        FilesAside &operator=(FilesAside const &) = delete;

      private:
        QList<QPair<QString, QString>> m_moved;
    };
  }

  /**
   * Whether the file a save under the name would write is the label or the
   * data file of a cube open in the workspace. The name is compared as it
   * will be created (attributes dropped, ".cub" added), absolute and
   * canonical, so that relative or decorated forms cannot overwrite a cube
   * on screen.
   */
  bool FileTool::alreadyOpen(QString const &name) const {
    QString written = Workspace::canonicalFile(SaveAsDialog::cubeFileOf(name));
    if (!p_workspace) return false;
    for (MdiCubeViewport *vp : *p_workspace->cubeViewportList()) {
      if (Workspace::filesOf(vp->cube()).contains(written)) return true;
    }
    return false;
  }

  void FileTool::saveAsCubeByOption(QString name) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) {
      showError("No active cube to save");
      return;
    }
    if (name.isEmpty() || !p_saveAsDialog) {
      showError("No output file selected");
      return;
    }
    if (alreadyOpen(name)) {
      showError("Output File is already open\n\"" + name + "\"");
      return;
    }

    // Unsaved edits sit in the viewport cube's cache until it writes them to
    // the file; the copy is read from the file, so they go there first.
    vp->cube()->clearIoCache();
    FilesAside replaced(name);

    // The source is read only: a read-write handle would rewrite its label on close.
    std::unique_ptr<Cube> source(new Cube);
    source->open(vp->cube()->getFilename(), "r");
    int type = p_saveAsDialog->getSaveAsType();
    if (type == 0) {
      std::unique_ptr<Cube> output(new Cube);
      copyCubeDetails(name, source.get(), output.get(), source->getSampleCount(),
                      source->getLineCount(), source->getBandCount());
      try {
        saveAsFullImage(source.get(), output.get());
      }
      catch (iException &) {
        removeFailedOutput(output.get(), name);
        throw;
      }
      output->close();
    }
    else if (type == 2 || vp->scale() == 1.0) {
      double ss, es, sl, el;
      vp->getCubeArea(ss, es, sl, el);
      // Every pixel the visible area shows, first to last.
      int firstSample = (int) (ss + 0.5), lastSample = (int) (es + 0.5);
      int firstLine = (int) (sl + 0.5), lastLine = (int) (el + 0.5);
      int ns = lastSample - firstSample + 1;
      int nl = lastLine - firstLine + 1;
      std::unique_ptr<Cube> output(new Cube);
      copyCubeDetails(name, source.get(), output.get(), ns, nl, source->getBandCount());
      try {
        saveAs_FullResolution(source.get(), output.get(), ns, nl);
        if (ns != source->getSampleCount() || nl != source->getLineCount()) {
          SubArea area;
          area.SetSubArea(source->getLineCount(), source->getSampleCount(), firstLine,
                          firstSample, lastLine, lastSample, 1.0, 1.0);
          PvlGroup results("Results");
          area.UpdateLabel(source.get(), output.get(), results);
        }
      }
      catch (iException &) {
        removeFailedOutput(output.get(), name);
        throw;
      }
      output->close();
    }
    else {
      // The zoomed saves hand the source handle to their process, which closes it.
      if (!saveAs_AsIs(source.release(), name)) return;
    }

    replaced.keep();
    // The copy opens under its file name; output attributes mean nothing to an open.
    emit fileSelected(withoutAttributes(name));
    p_save->setEnabled(false);
    p_lastFile = name;
    if (source) source->close();
  }

  //! Releases an output cube whose set-up or copy failed and removes the files it created.
  void FileTool::removeFailedOutput(Cube *output, QString const &name) {
    if (output && output->isOpen()) {
      output->close(true);
      return;
    }
    QFile::remove(SaveAsDialog::cubeFileOf(name));
  }

  /**
   * Saves the visible area as the viewport shows it: enlarged above a zoom
   * scale of 1, reduced below it. Takes the source handle over. False when
   * the save stopped (an enlarged save that failed and said so).
   */
  bool FileTool::saveAs_AsIs(Cube *source, QString const &name) {
    if (cubeViewport()->scale() > 1.0) return saveAsEnlargedCube(source, name);
    saveAsReducedCube(source, name);
    return true;
  }

  /**
   * Writes the visible area reduced by the zoom scale, each output pixel the
   * nearest source pixel, through a line process that copies the source's
   * labels; the output keeps the source's pixel type. Takes the source
   * handle over.
   */
  void FileTool::saveAsReducedCube(Cube *source, QString const &name) {
    MdiCubeViewport *vp = cubeViewport();
    double ss, es, sl, el;
    vp->getCubeArea(ss, es, sl, el);
    double scale = vp->scale();
    int rs = (int) std::ceil(scale * (es - ss));
    int rl = (int) std::ceil(scale * (el - sl));

    std::vector<std::string> bands =
        DidoDidributeInput(source->getFilename()).Bands();
    if (bands.empty()) {
      for (int b = 1; b <= vp->cube()->getBandCount(); b++) bands.push_back(iString(b));
    }

    std::string outName = Filename::ToStd(withoutAttributes(name));
    ProcessByLine process;
    Cube *output = nullptr;
    try {
      process.SetInputCube(source);
      source = nullptr;
      output = process.SetOutputCube(outName, DidoDidributeOutput(""), rs + 1, rl + 1,
                                     (int) bands.size());
      process.ClearInputCubes();

      Cube input;
      input.open(vp->cube()->getFilename(), "r");
      Nearest reduce(&input, bands, (es - ss) / rs, (el - sl) / rl);
      reduce.setInputBoundary((int) ss, (int) es, (int) sl, (int) el);
      process.StartProcess(reduce);
      reduce.UpdateOutputLabel(output);
      process.EndProcess();
      input.close();
    }
    catch (iException &) {
      bool created = output != nullptr;
      delete source;
      process.ClearInputCubes();
      process.ClearOutputCubes();
      if (created) removeFailedOutput(nullptr, name);
      throw;
    }
  }

  /**
   * Writes the visible area enlarged by the zoom scale, each output pixel
   * the nearest source pixel, through a rubber-sheet process. Takes the
   * source handle over. Any failure is reported in an "Error" box and stops
   * the save (false); the partly written output is removed.
   */
  bool FileTool::saveAsEnlargedCube(Cube *source, QString const &name) {
    MdiCubeViewport *vp = cubeViewport();
    double ss, es, sl, el;
    vp->getCubeArea(ss, es, sl, el);
    double scale = vp->scale();
    int xs = (int) std::ceil(scale * (es - ss));
    int xl = (int) std::ceil(scale * (el - sl));

    std::string outName = Filename::ToStd(withoutAttributes(name));
    ProcessRubberSheet process;
    Cube *input = source, *output = nullptr;
    try {
      process.SetInputCube(source);
      source = nullptr;
      output = process.SetOutputCube(outName, DidoDidributeOutput(""), xs, xl,
                                     input->getBandCount());
      Interpolator interp(Interpolator::NearestNeighborType);
      Enlarge enlarge(input, scale, scale);
      enlarge.SetInputArea((int) ss, (int) es, (int) sl, (int) el);
      process.StartProcess(enlarge, interp);
      enlarge.UpdateOutputLabel(output);
      process.EndProcess();
    }
    catch (iException &e) {
      std::string text = e.what();
      iException::Clear();
      delete source;
      process.ClearInputCubes();
      process.ClearOutputCubes();
      if (output) removeFailedOutput(nullptr, name);
      QMessageBox::critical(p_parent, "Error",
                            "Cannot open file, please check permissions\n" +
                            QString::fromStdString(text));
      return false;
    }
    return true;
  }

  void FileTool::copyCubeDetails(QString const &name, Cube *source, Cube *output,
                                 int samples, int lines, int bands) {
    std::string fullName = Filename::ToStd(name);
    DidoDidributeOutput att(fullName);
    output->setDimensions(samples, lines, bands);
    output->setByteOrder(att.ByteOrder());
    output->setFormat(att.FileFormat());
    output->setLabelsAttached(att.Attachment() == DidoDidributeOutput::Attached);

    PixelType pixelType = att.PropagatePixelType() ? source->getPixelType() : att.PixelType();
    output->setPixelType(pixelType);
    if (att.RangeSet()) {
      output->setMinMax(att.Minimum(), att.Maximum());
    }
    else if (pixelType == Real) {
      output->setBaseMultiplier(0.0, 1.0);
    }
    else if (pixelType < source->getPixelType()) {
      throw iException::Message(iException::UserError,
                                "You've chosen to reduce your output PixelType for [" + fullName +
                                "] you must specify the output pixel range too",
                                __FILE__, __LINE__);
    }
    else {
      output->setBaseMultiplier(source->getBase(), source->getMultiplier());
    }
    int needed = source->getLabelSize(true) + 6144;
    if (output->getLabelSize(false) < needed) output->setLabelSize(needed);

    output->create(Filename::ToStd(withoutAttributes(name)));
    try {
      PvlObject &from = source->getLabel()->FindObject("OrvaCube");
      PvlObject &to = output->getLabel()->FindObject("OrvaCube");
      for (int g = 0; g < from.Groups(); g++) to.AddGroup(from.Group(g));

      Pvl *label = source->getLabel();
      // The camera's kernel values, so that a camera cube's copy can build its camera.
      if (label->HasObject("NaifKeywords")) {
        output->getLabel()->AddObject(label->FindObject("NaifKeywords"));
      }
      for (const char *kind : {"Table", "Polygon"}) {
        for (int o = 0; o < label->Objects(); o++) {
          PvlObject &object = label->Object(o);
          if (!object.IsNamed(kind) || !object.HasKeyword("Name")) continue;
          Blob blob(object["Name"][0], kind);
          source->read(blob);
          output->write(blob);
        }
      }
      for (int o = 0; o < label->Objects(); o++) {
        if (!label->Object(o).IsNamed("OriginalLabel")) continue;
        OriginalLabel original;
        source->read(original);
        output->write(original);
      }
    }
    catch (iException &) {
      output->close(true);
      throw;
    }
  }

  void FileTool::saveAsFullImage(Cube *source, Cube *output) {
    LineManager in(*source);
    LineManager out(*output);
    long long steps = std::max(in.MaxMap(), out.MaxMap());
    in.begin();
    out.begin();
    for (long long i = 0; i < steps; i++) {
      source->read(in);
      copy(in, out);
      output->write(out);
      in.next();
      out.next();
    }
  }

  void FileTool::saveAs_FullResolution(Cube *source, Cube *output, int samples, int lines) {
    double ss, es, sl, el;
    cubeViewport()->getCubeArea(ss, es, sl, el);
    int firstSample = (int) (ss + 0.5), firstLine = (int) (sl + 0.5);
    Brick in(samples, 1, 1, source->getPixelType());
    Brick out(samples, 1, 1, output->getPixelType());
    for (int band = 1; band <= source->getBandCount(); band++) {
      for (int k = 1; k <= lines; k++) {
        in.SetBasePosition(firstSample, firstLine + k - 1, band);
        source->read(in);
        out.SetBasePosition(1, k, band);
        copy(in, out);
        output->write(out);
      }
    }
  }

  //! Copies the pixel values of one buffer into another of the same size.
  void FileTool::copy(Buffer &in, Buffer &out) {
    for (int i = 0; i < in.size() && i < out.size(); i++) out[i] = in[i];
  }

  namespace {
    /**
     * The image file Export View writes for a chosen name: ".png" added to a
     * name without a suffix ("png" to one ending in a dot); empty for a
     * suffix other than png, jpg or tif in any letter case.
     */
    QString exportFileOf(QString const &name) {
      if (name.endsWith(".")) return name + "png";
      QString suffix = QFileInfo(name).suffix();
      if (suffix.isEmpty()) return name + ".png";
      QString lower = suffix.toLower();
      if (lower != "png" && lower != "jpg" && lower != "tif") return QString();
      return name;
    }

    //! The PVL file Save Info writes for a chosen name: ".pvl" added unless it ends so.
    QString infoFileOf(QString const &name) {
      return name.endsWith(".pvl") ? name : name + ".pvl";
    }
  }

  void FileTool::exportView() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) {
      showError("No active cube to export");
      return;
    }
    QString name = FileDialog::getSaveFileName(p_parent, "Choose output file", p_lastFile,
                                               "PNG (*.png);;JPG (*.jpg);;TIF (*.tif)",
                                               exportFileOf);
    if (name.isEmpty()) return;
    p_lastFile = name;

    QString image = exportFileOf(name);
    if (image.isEmpty()) {
      showError(QFileInfo(name).suffix() + " is an invalid extension.");
      return;
    }
    name = image;

    QPixmap view = vp->viewport()->grab();
    QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
    bool saved = FileDialog::writeWhole(name, [&](QIODevice &file) {
      return view.save(&file, format.constData());
    });
    if (!saved) showError("Unable to save " + name);
  }

  void FileTool::saveInfo() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) {
      showError("No active cube to save info");
      return;
    }
    QString name = FileDialog::getSaveFileName(p_parent, "Choose output file", p_lastFile,
                                               "PVL Files (*.pvl)", infoFileOf);
    if (name.isEmpty()) return;
    name = infoFileOf(name);
    Pvl whatsThis;
    vp->getAllWhatsThisInfo(whatsThis);
    whatsThis.Write(Filename::ToStd(name));
  }

  QPrinter *FileTool::printer() {
    return sharedPrinter();
  }

  std::function<bool(QPrinter *, QWidget *)> &FileTool::printDialog() {
    static std::function<bool(QPrinter *, QWidget *)> ask =
      [](QPrinter *printer, QWidget *parent) {
        QPrintDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
      };
    return ask;
  }

  void FileTool::print() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) {
      showError("No active cube to print");
      return;
    }
    QPrinter *printer = PagePrinter::prepare(sharedPrinter(), vp->isColor() ? QPrinter::Color
                                                                            : QPrinter::GrayScale);
    if (!printDialog()(printer, p_parent)) return;
    PagePrinter::drawScaled(printer, vp->viewport()->grab().toImage());
  }

  namespace {
    //! The sub-window that holds the viewport, or null.
    QMdiSubWindow *subWindowOf(MdiCubeViewport *vp) {
      QWidget *window = vp->parentWidget();
      while (window && !qobject_cast<QMdiSubWindow *>(window)) window = window->parentWidget();
      return qobject_cast<QMdiSubWindow *>(window);
    }
  }

  /**
   * Closes every viewport. Each edited one is asked about first, in list
   * order and shown as the active one while it is asked, before any window
   * closes: a Cancel leaves every view as it was (the active one too) and
   * returns false. The answers are then carried out as each window closes.
   */
  bool FileTool::closeAll() {
    // Guarded: a question's event loop may let a window go meanwhile.
    std::vector<MdiCubeViewport *> const &listed = *cubeViewportList();
    std::vector<QPointer<MdiCubeViewport>> viewports(listed.begin(), listed.end());
    QMdiArea *area = nullptr;
    QPointer<QMdiSubWindow> wasActive;
    if (!viewports.empty() && viewports.front() && subWindowOf(viewports.front())) {
      area = subWindowOf(viewports.front())->mdiArea();
      if (area) wasActive = area->activeSubWindow();
    }
    std::vector<CubeViewport::ChangesAnswer> answers;
    for (MdiCubeViewport *vp : viewports) {
      CubeViewport::ChangesAnswer answer = CubeViewport::KeepOpen;
      if (vp && vp->cubeChanged()) {
        QMdiSubWindow *window = subWindowOf(vp);
        if (area && window) area->setActiveSubWindow(window);
        answer = vp->askAboutChanges();
        if (answer == CubeViewport::KeepOpen) {
          if (area && wasActive) area->setActiveSubWindow(wasActive);
          return false;
        }
      }
      answers.push_back(answer);
    }

    for (std::size_t i = 0; i < viewports.size(); i++) {
      MdiCubeViewport *vp = viewports[i];
      if (!vp) continue;
      // The tool's viewport is the one whose save or discard the answer reaches.
      setCubeViewport(vp);
      vp->settleChanges(answers[i]);
      QMdiSubWindow *window = subWindowOf(vp);
      if (!(window ? window->close() : vp->close())) return false;
    }
    return true;
  }

  void FileTool::exit() {
    if (closeAll()) {
      if (p_parent) p_parent->close();
      QCoreApplication::quit();
    }
  }
}
