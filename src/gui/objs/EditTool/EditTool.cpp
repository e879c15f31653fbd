/*
 * Turns clicks and finished rubber bands into pixel writes on the active viewport's cube, and
 * keeps stacks of bricks per viewport so that the writes can be undone, redone or discarded. A
 * gesture is reduced to an inclusive sample and line range, checked by mayWrite(), and handed to
 * writeToCube(), which stores the old pixels for undo before replacing them. undoEdit() and
 * redoEdit() swap the cube's pixels with the top brick of one stack through moveBrick(). save()
 * records the undo depth, and undoAll() works back or forward to it from the current depth. The
 * maps are keyed by viewport pointer, so follow() ties their entries to the viewport's
 * destruction.
 */
#include "EditTool.h"

#include <cmath>
#include <memory>
#include <new>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QStackedWidget>
#include <QToolButton>

#include "Brick.h"
#include "Cube.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "ToolPad.h"
#include "ViewportBuffer.h"
#include "Workspace.h"

namespace Orva {

  namespace {
    //! The special pixel value of a value choice other than "Dn" (item data 1 to 5).
    double specialValue(int choice) {
      // Choice 1 and any number without a case give Null. Choice 0 would end up there too, which
      // is why selectValType() returns before calling this for "Dn".
      switch (choice) {
        case 2: return Hrs;
        case 3: return Lrs;
        case 4: return His;
        case 5: return Lis;
        default: return Null;
      }
    }

    //! The rectangle of a brick in cube samples (x) and lines (y), corners included.
    QRect areaOf(const Brick &b) {
      // QRect built from two points includes both corners, hence the - 1: a brick at sample 5 with
      // 3 samples covers 5 to 7.
      return QRect(QPoint(b.Sample(), b.Line()),
                   QPoint(b.Sample() + b.SampleDimension() - 1, b.Line() + b.LineDimension() - 1));
    }
  }

  // The widget pointers stay null until createToolBarWidget() runs, so the other methods test them
  // before use. Null as the first p_dn matches the value choice the combo box starts with.
  EditTool::EditTool(QWidget *parent)
    : Tool(parent), p_shapeComboBox(nullptr), p_valTypeComboBox(nullptr),
      p_dnLineEdit(nullptr), p_undoButton(nullptr), p_redoButton(nullptr),
      p_saveButton(nullptr), p_saveAsButton(nullptr), p_dn(Null), p_parent(parent) {
  }

  // The maps own their stacks and the stacks own their bricks. A brick is moved between stacks,
  // never shared, so freeing the three maps in turn deletes each brick once.
  EditTool::~EditTool() {
    for (BrickStack *s : p_undoEdit) freeStack(s);
    for (BrickStack *s : p_redoEdit) freeStack(s);
    for (BrickStack *s : p_savedTail) freeStack(s);
  }

  QAction *EditTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/color_line.png"));
    action->setToolTip("Image Edit (E)");
    action->setShortcut(Qt::Key_E);
    action->setWhatsThis("<b>Function:</b>  Edit active viewport       "
                         "<p><b>Shortcut:</b> E</p> ");
    return action;
  }

  QWidget *EditTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);

    p_shapeComboBox = new QComboBox(hbox);
    p_shapeComboBox->setEditable(false);
    p_shapeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    // The order of these items must match the Shape enum, because the combo box index is compared
    // directly with its values.
    p_shapeComboBox->addItem("Point");
    p_shapeComboBox->addItem("Horizontal Line");
    p_shapeComboBox->addItem("Vertical Line");
    p_shapeComboBox->addItem("Start/End Line");
    p_shapeComboBox->addItem("Rectangle");
    p_shapeComboBox->setCurrentIndex(HorizontalLine);
    p_shapeComboBox->setToolTip("Select shape to edit");
    p_shapeComboBox->setWhatsThis(
      "<b>Function:</b> The shape of the pixels to replace: <b>Point</b> the clicked "
      "pixel, <b>Horizontal Line</b> every sample of the clicked image line, "
      "<b>Vertical Line</b> every line of the clicked image column, <b>Start/End Line</b> "
      "the pixels along a line drawn from a start to an end point, <b>Rectangle</b> "
      "every pixel of a drawn rectangle.");
    // activated() is emitted for a user's choice only, so the setCurrentIndex() call above does
    // not reach the slot.
    connect(p_shapeComboBox, SIGNAL(activated(int)), this, SLOT(enableRubberBandTool()));

    p_valTypeComboBox = new QComboBox(hbox);
    p_valTypeComboBox->setEditable(false);
    p_valTypeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    const char *values[] = {"Dn", "Null", "Hrs", "Lrs", "His", "Lis"};
    // The item data repeats the position: 0 means a typed or picked DN, and 1 to 5 are the choices
    // that specialValue() translates.
    for (int i = 0; i < 6; i++) p_valTypeComboBox->addItem(values[i], i);
    p_valTypeComboBox->setCurrentIndex(p_valTypeComboBox->findData(1));
    p_valTypeComboBox->setToolTip("Value used to replace image data");
    p_valTypeComboBox->setWhatsThis(
      "<b>Function:</b> The value which will be used to replace image data. ");
    connect(p_valTypeComboBox, SIGNAL(activated(int)), this, SLOT(selectValType(int)));

    p_dnLineEdit = new QLineEdit(hbox);
    p_dnLineEdit->setToolTip("Dn value");
    p_dnLineEdit->setWhatsThis("<b>Function:</b> This is the dn used to replace image data");
    p_dnLineEdit->setEnabled(false);
    connect(p_dnLineEdit, SIGNAL(editingFinished()), this, SLOT(changeDn()));

    auto button = [this, hbox](const QString &icon, const QString &tip, const QString &help) {
      QToolButton *b = new QToolButton(hbox);
      b->setIcon(QPixmap(iconDirectory() + icon));
      b->setIconSize(QSize(22, 22));
      b->setToolTip(tip);
      b->setWhatsThis(help);
      b->setAutoRaise(true);
      return b;
    };
    p_undoButton = button("/undo.png", "Undo", "<b>Function:</b> Undo last edit operation");
    connect(p_undoButton, SIGNAL(clicked()), this, SLOT(undoEdit()));
    p_redoButton = button("/redo.png", "Redo", "<b>Function:</b> Redo last undo operation");
    p_redoButton->setEnabled(false);
    connect(p_redoButton, SIGNAL(clicked()), this, SLOT(redoEdit()));
    p_saveButton = button("/filesave.png", "Save",
                          "<b>Function:</b> Save any changes made, these changes are finalized");
    p_saveButton->setEnabled(false);
    // This connects a signal to the signal save() without arguments. The slot save(MdiCubeViewport
    // *) is a different overload and is not run by the button itself.
    connect(p_saveButton, SIGNAL(clicked()), this, SIGNAL(save()));
    p_saveAsButton = button("/filesaveas.png", "Save As",
                            "<b>Function:</b> Save any changes made to the file specified, "
                            "these changes are finalized");
    connect(p_saveAsButton, SIGNAL(clicked()), this, SIGNAL(saveAs()));

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p_shapeComboBox);
    layout->addWidget(p_valTypeComboBox);
    layout->addWidget(p_dnLineEdit);
    layout->addWidget(p_undoButton);
    layout->addWidget(p_redoButton);
    layout->addWidget(p_saveButton);
    layout->addWidget(p_saveAsButton);
    layout->addStretch(1);
    hbox->setLayout(layout);
    return hbox;
  }

  // Only the two drawn shapes need a rubber band. The other three are edited from a single click
  // in mouseButtonRelease(), so the band is switched off for them.
  void EditTool::enableRubberBandTool() {
    int shape = p_shapeComboBox ? p_shapeComboBox->currentIndex() : HorizontalLine;
    if (shape == StartEndLine) RubberBandTool::enable(RubberBandTool::LineMode, false);
    else if (shape == Rectangle) RubberBandTool::enable(RubberBandTool::RectangleMode, false);
    else RubberBandTool::disable();
  }

  void EditTool::selectValType(int index) {
    if (!p_valTypeComboBox) return;
    int choice = p_valTypeComboBox->itemData(index).toInt();
    if (choice == 0) {
      if (p_dnLineEdit) p_dnLineEdit->setEnabled(true);
      return;
    }
    if (p_dnLineEdit) p_dnLineEdit->setEnabled(false);
    p_dn = specialValue(choice);
  }

  // Text that does not parse as a number sets the value to 0.0: "12.5" gives 12.5, while "12a"
  // gives 0.0.
  void EditTool::changeDn() {
    if (!p_dnLineEdit) return;
    bool ok = false;
    double value = p_dnLineEdit->text().toDouble(&ok);
    p_dn = ok ? value : 0.0;
  }

  void EditTool::showError(const QString &text) {
    QMessageBox::information(p_parent, "Error", text, QMessageBox::Ok);
  }

  /**
   * Shows why an edit, undo, redo or discard stopped: allocation failures as
   * running out of memory, any other failure with its own error text.
   */
  void EditTool::reportFailure() {
    // Rethrows the exception being handled to sort it by type, so this may only be called from
    // inside a catch block; with no active exception, throw ends the program. std::bad_alloc has
    // to come before std::exception, its base class, or its own message would never be shown.
    try {
      throw;
    }
    catch (std::bad_alloc &) {
      iException::Clear();
      showError("Not enough memory to complete this operation.");
    }
    catch (iException &e) {
      // The text is copied out before Clear() empties the error list it comes from.
      QString text = QString::fromStdString(iException::Errors());
      iException::Clear();
      showError(text.isEmpty() ? QString(e.what()) : text);
    }
    catch (std::exception &e) {
      showError(e.what());
    }
  }

  //! The colour check; it runs first, so a colour viewport never turns read-write.
  bool EditTool::colorOrReopenRefused(MdiCubeViewport *vp, bool reopen) {
    // With reopen false this is the colour check alone. Both mouse handlers call it that way and
    // leave reopening to mayWrite(), so picking a value does not turn a read-only cube read-write.
    if (vp->isColor()) {
      showError("Cannot edit in color mode");
      return true;
    }
    return reopen && !reopenedReadWrite(vp);
  }

  //! Reopens a read-only cube read-write; false (after the message) when it cannot.
  bool EditTool::reopenedReadWrite(MdiCubeViewport *vp) {
    if (!vp->cube()->isReadOnly()) return true;
    try {
      vp->reopenReadWrite();
    }
    catch (iException &) {
      iException::Clear();
      showError("Cannot open cube read/write");
      return false;
    }
    return true;
  }

  /**
   * Whether another view of the workspace shows the viewport's file (after
   * the message naming that view). Each view reads the file through a cube
   * and cache of its own, so an edit here would leave the other view showing
   * old pixels, and a save there would write its copy over this edit.
   */
  bool EditTool::shownElsewhere(MdiCubeViewport *vp) {
    // Without a workspace there are no other views to compare with, so the edit is allowed. Only
    // the first sharing view is named; with several of them, the next one is named at the next
    // attempt.
    Workspace *ws = workspace();
    if (!ws) return false;
    std::vector<MdiCubeViewport *> others = ws->viewportsSharingFiles(vp->cube(), vp);
    if (others.empty()) return false;
    showError("Cannot edit while the view \"" + Workspace::captionOf(others.front()) +
              "\" shows this cube too; close that view first");
    return true;
  }

  //! The checks before an edit writes: no other view of the file, and a read-write cube.
  bool EditTool::mayWrite(MdiCubeViewport *vp) {
    // The order matters: a file shown in another view is refused before its cube is reopened
    // read-write.
    return !shownElsewhere(vp) && reopenedReadWrite(vp);
  }

  // Handles the click shapes and the right-click pick. For the drawn shapes it returns without
  // editing, and rubberBandComplete() does the work.
  void EditTool::mouseButtonRelease(QPoint p, Qt::MouseButton button) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    bool dnChoice = p_valTypeComboBox &&
                    p_valTypeComboBox->currentData().toInt() == 0;
    bool emptyDn = !p_dnLineEdit || p_dnLineEdit->text().isEmpty();
    // "Dn" with an empty field has no value to write, so the click is ignored. A right click
    // passes, because picking is what fills the field.
    if (dnChoice && emptyDn && button != Qt::RightButton) return;
    if (colorOrReopenRefused(vp, false)) return;

    double s, l;
    vp->viewportToCube(p.x(), p.y(), s, l);

    // A right click with "Dn" picks the value under the cursor and edits nothing.
    if (button == Qt::RightButton && dnChoice) {
      try {
        Brick pick(1, 1, 1, vp->cube()->getPixelType());
        // Pixel centres lie at whole numbers, so adding 0.5 before the cast picks the nearest
        // pixel: 12.6 becomes 13 and 12.4 becomes 12.
        pick.SetBasePosition((int) (s + 0.5), (int) (l + 0.5), vp->grayBand());
        vp->cube()->read(pick);
        p_dn = pick[0];
        // setText() does not emit editingFinished(), so changeDn() does not run here and p_dn
        // keeps the full pixel value although the field shows six digits: 0.123456789 is shown as
        // 0.123457.
        if (p_dnLineEdit) p_dnLineEdit->setText(QString::number(p_dn, 'g', 6));
      }
      catch (...) {
        reportFailure();
      }
      return;
    }

    int shape = p_shapeComboBox ? p_shapeComboBox->currentIndex() : HorizontalLine;
    if (shape != Point && shape != HorizontalLine && shape != VerticalLine) return;
    // Pixel n reaches from n - 0.5 to n + 0.5, so an image of 100 samples starts at 0.5 and ends
    // at 100.5, not at 1 and 100.
    if (s < 0.5 || l < 0.5 || s > vp->cubeSamples() + 0.5 || l > vp->cubeLines() + 0.5) {
      QApplication::beep();
      return;
    }
    int issamp, iesamp, isline, ieline;
    if (shape == HorizontalLine) {
      issamp = 1;
      iesamp = vp->cubeSamples();
    }
    else {
      issamp = iesamp = (int) (s + 0.5);
    }
    if (shape == VerticalLine) {
      isline = 1;
      ieline = vp->cubeLines();
    }
    else {
      isline = ieline = (int) (l + 0.5);
    }
    // Asked last, so that a click outside the image or with a drawn shape never reopens the cube.
    if (!mayWrite(vp)) return;
    writeToCube(iesamp, issamp, ieline, isline, nullptr);
  }

  void EditTool::rubberBandComplete() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    if (colorOrReopenRefused(vp, false)) return;
    int shape = p_shapeComboBox ? p_shapeComboBox->currentIndex() : HorizontalLine;
    if (shape == Rectangle) rectangleEdit(vp);
    else if (shape == StartEndLine) lineEdit(vp);
  }

  void EditTool::rectangleEdit(MdiCubeViewport *vp) {
    if (!RubberBandTool::isValid()) return;
    QRect r = RubberBandTool::rectangle();
    if (r.width() <= 0 || r.height() <= 0) return;
    // The rectangle's width and height are the distances between the dragged
    // corners, so the second corner is one past right() and bottom().
    QRect pixels = RubberBandTool::cubePixels(vp, r.topLeft(),
                                              r.topLeft() + QPoint(r.width(), r.height()));
    int issamp = pixels.left(), isline = pixels.top();
    int iesamp = pixels.right(), ieline = pixels.bottom();
    // A rectangle with no pixel on the image is refused; the rest is clamped onto it.
    if (issamp > vp->cubeSamples() || iesamp < 1 || isline > vp->cubeLines() || ieline < 1) {
      showError("Rectangle is out of bounds");
      return;
    }
    issamp = std::max(issamp, 1);
    isline = std::max(isline, 1);
    iesamp = std::min(iesamp, vp->cubeSamples());
    ieline = std::min(ieline, vp->cubeLines());
    if (!mayWrite(vp)) return;
    writeToCube(iesamp, issamp, ieline, isline, nullptr);
  }

  void EditTool::lineEdit(MdiCubeViewport *vp) {
    if (!RubberBandTool::isValid()) return;
    QList<QPoint> vertices = RubberBandTool::getVertices();
    if (vertices.size() < 2) return;
    double s0, l0, s1, l1;
    vp->viewportToCube(vertices[0].x(), vertices[0].y(), s0, l0);
    vp->viewportToCube(vertices[1].x(), vertices[1].y(), s1, l1);
    QLine line((int) s0, (int) l0, (int) s1, (int) l1);

    // The unique_ptr frees only the list, not the points in it. FreePoints deletes those on every
    // way out, and being declared later it is destroyed first, while the list still exists.
    std::unique_ptr<QList<QPoint *> > points(LineToPoints(line));
    struct FreePoints {
      QList<QPoint *> *list;
      ~FreePoints() { qDeleteAll(*list); }
    } freePoints{points.get()};
    if (points->isEmpty()) {
      showError("No points in edit line");
      return;
    }
    QPoint *first = points->first();
    QPoint *last = points->last();
    int issamp = std::min(first->x(), last->x()), iesamp = std::max(first->x(), last->x());
    int isline = std::min(first->y(), last->y()), ieline = std::max(first->y(), last->y());
    if (!mayWrite(vp)) return;
    writeToCube(iesamp, issamp, ieline, isline, points.get());
  }

  // Steps one pixel at a time along the longer axis and rounds the other coordinate, so the line
  // has no gaps. From (1, 1) to (3, 5) the slope is 0.5 and the points are (1, 1), (2, 2), (2, 3),
  // (3, 4) and (3, 5). The caller owns the list and its points; the list is empty when there is no
  // viewport or the line misses the image.
  QList<QPoint *> *EditTool::LineToPoints(const QLine &line) {
    QList<QPoint *> *points = new QList<QPoint *>;
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return points;

    int x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
    int nsamps = std::abs(x2 - x1) + 1;
    int nlines = std::abs(y2 - y1) + 1;
    int sinc = x1 > x2 ? -1 : 1;
    int linc = y1 > y2 ? -1 : 1;
    auto keep = [points, vp](int x, int y) {
      // Only pixels on the image; samples and lines start at 1.
      if (x >= 1 && y >= 1 && x <= vp->cubeSamples() && y <= vp->cubeLines()) {
        points->append(new QPoint(x, y));
      }
    };

    if (nsamps < nlines) {
      // The divisor cannot be zero: more lines than samples means at least two lines.
      double slope = (double) (x2 - x1) / (double) (y2 - y1);
      int y = y1;
      for (int i = 0; i < nlines; i++, y += linc) {
        keep((int) (x1 + (y - y1) * slope + 0.5), y);
      }
    }
    else if (nsamps == 1) {
      // One sample here also means one line, so both ends are the same pixel. The slope below
      // would divide zero by zero.
      keep(x1, y1);
    }
    else {
      double slope = (double) (y2 - y1) / (double) (x2 - x1);
      int x = x1;
      for (int i = 0; i < nsamps; i++, x += sinc) {
        keep(x, (int) (y1 + (x - x1) * slope + 0.5));
      }
    }
    return points;
  }

  // The unique connection lets this be called whenever an entry is made; repeated calls for a
  // viewport still leave one connection.
  void EditTool::follow(MdiCubeViewport *vp) {
    connect(vp, SIGNAL(destroyed(QObject *)), this, SLOT(removeViewport(QObject *)),
            Qt::UniqueConnection);
  }

  void EditTool::setEnabled(QToolButton *button, bool on) {
    if (button) button->setEnabled(on);
  }

  // Takes an inclusive range that the caller has already limited to the image, and writes p_dn
  // into it on the gray band. With linePts and the line shape, only the listed pixels change, and
  // they must lie inside the range.
  void EditTool::writeToCube(int iesamp, int issamp, int ieline, int isline,
                             QList<QPoint *> *linePts) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    Cube *cube = vp->cube();
    int nsamps = iesamp - issamp + 1;
    int nlines = ieline - isline + 1;
    if (nsamps < 1 || nlines < 1) return;
    if (shownElsewhere(vp)) return;
    int band = vp->grayBand();
    // Taken before the push below, because keepSavedState() needs the depth this edit started
    // from.
    int depth = undoDepth(vp);

    std::unique_ptr<Brick> undo;
    try {
      undo.reset(new Brick(nsamps, nlines, 1, cube->getPixelType()));
      undo->SetBasePosition(issamp, isline, band);
      cube->read(*undo);

      Brick edit(nsamps, nlines, 1, cube->getPixelType());
      edit.SetBasePosition(issamp, isline, band);
      // The brick is filled from the cube first because a line changes only some pixels of its
      // box; the rest are written back as they were.
      cube->read(edit);
      int shape = p_shapeComboBox ? p_shapeComboBox->currentIndex() : HorizontalLine;
      if (shape == StartEndLine && linePts) {
        for (QPoint *pt : *linePts) {
          edit[(pt->x() - issamp) + (pt->y() - isline) * nsamps] = p_dn;
        }
      }
      else {
        edit = p_dn;
      }
      cube->write(edit);
    }
    catch (...) {
      // Nothing was pushed, so the stacks still describe the file.
      reportFailure();
      return;
    }

    // The stack is created explicitly, since operator[] on a missing key would insert a null
    // pointer.
    if (!p_undoEdit.contains(vp)) {
      p_undoEdit[vp] = new BrickStack;
      follow(vp);
    }
    p_undoEdit[vp]->push(undo.release());
    if (p_redoEdit.contains(vp)) {
      BrickStack *redo = p_redoEdit.take(vp);
      // The redo bricks no longer fit the pixels after a new edit. Those leading to the last save
      // must be moved out before freeStack() deletes the rest.
      keepSavedState(vp, redo, depth);
      freeStack(redo);
      setEnabled(p_redoButton, false);
    }

    emit cubeChanged(true);
    setEnabled(p_undoButton, true);
    setEnabled(p_saveButton, true);
    vp->cubeChanged(true);
    vp->setCaption();
    refresh(vp, QRect(QPoint(issamp, isline), QPoint(issamp + nsamps - 1, isline + nlines - 1)));
  }

  /**
   * Redraws the cube area in the viewport when its buffers hold any of it;
   * a buffer refuses to refill an area that lies wholly outside what it
   * holds (as after scrolling the edit out of view).
   */
  void EditTool::refresh(MdiCubeViewport *vp, const QRect &area) {
    int x1, y1, x2, y2;
    // The half pixel on each side takes in whole pixels: sample 10 alone spans 9.5 to 10.5.
    vp->cubeToViewport(area.left() - 0.5, area.top() - 0.5, x1, y1);
    vp->cubeToViewport(area.right() + 0.5, area.bottom() + 0.5, x2, y2);
    QRect shown(QPoint(x1, y1), QPoint(x2, y2));
    for (ViewportBuffer *b : {vp->grayBuffer(), vp->redBuffer(), vp->greenBuffer(),
                              vp->blueBuffer()}) {
      // One existing buffer that misses the area is enough to skip the redraw.
      if (b && !shown.intersects(b->bufferXYRect())) return;
    }
    vp->cubeContentsChanged(area);
  }

  /**
   * Writes the top brick of one of the viewport's stacks back into the cube
   * and moves it to the other stack as a brick of what it replaced, read at
   * the brick's own band. False when something failed; the stacks are then
   * as before.
   */
  bool EditTool::moveBrick(MdiCubeViewport *vp, QMap<MdiCubeViewport *, BrickStack *> &from,
                           QMap<MdiCubeViewport *, BrickStack *> &to) {
    // The stack must hold a brick; undoEdit() and redoEdit() check the depth first. If an edit
    // changed a pixel from 7 to 0, undo reads the 0 into a new brick, writes the 7 back and pushes
    // the 0 for redo.
    Brick *top = from[vp]->top();
    Cube *cube = vp->cube();
    std::unique_ptr<Brick> replaced;
    try {
      replaced.reset(new Brick(top->SampleDimension(), top->LineDimension(), 1,
                               cube->getPixelType()));
      replaced->SetBasePosition(top->Sample(), top->Line(), top->Band());
      cube->read(*replaced);
      cube->write(*top);
    }
    catch (...) {
      reportFailure();
      return false;
    }
    if (!to.contains(vp)) {
      to[vp] = new BrickStack;
      follow(vp);
    }
    to[vp]->push(replaced.release());
    // The area is copied before pop(), because top is deleted on the next line.
    QRect area = areaOf(*top);
    delete from[vp]->pop();
    refresh(vp, area);
    return true;
  }

  // Leaves the saved depth alone, so undoing past a save puts the undo depth below it. undoAll()
  // tells from that comparison which stack leads back to the saved pixels.
  void EditTool::undoEdit() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    if (undoDepth(vp) == 0) {
      QApplication::beep();
      return;
    }
    if (vp->cube()->isReadOnly()) {
      showError("Cube is Read Only");
      return;
    }
    if (shownElsewhere(vp)) return;
    if (!moveBrick(vp, p_undoEdit, p_redoEdit)) return;
    setEnabled(p_redoButton, true);
    setEnabled(p_saveButton, true);
    emit cubeChanged(true);
    vp->cubeChanged(true);
    vp->setCaption();
    if (undoDepth(vp) == 0) setEnabled(p_undoButton, false);
  }

  // Mirrors undoEdit() with the stacks exchanged. The replaced pixels go onto the undo stack, so a
  // redone edit can be undone again.
  void EditTool::redoEdit() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    if (redoDepth(vp) == 0) {
      QApplication::beep();
      return;
    }
    if (vp->cube()->isReadOnly()) {
      showError("Cube is Read Only");
      return;
    }
    if (shownElsewhere(vp)) return;
    if (!moveBrick(vp, p_redoEdit, p_undoEdit)) return;
    setEnabled(p_undoButton, true);
    setEnabled(p_saveButton, true);
    vp->cubeChanged(true);
    vp->setCaption();
    emit cubeChanged(true);
    if (redoDepth(vp) == 0) setEnabled(p_redoButton, false);
  }

  /**
   * A new edit at undo depth `depth` drops the redo stack. When the last
   * save lies among the undone edits (saved depth above `depth`), the redo
   * bricks that lead from here to it are moved in front of the bricks kept
   * before, and the saved depth becomes `depth`: the last save is then the
   * state at the saved depth followed by the kept bricks, written in order.
   */
  void EditTool::keepSavedState(MdiCubeViewport *vp, BrickStack *redo, int depth) {
    int saved = savedDepth(vp);
    // A save at or below this depth can still be reached through the undo stack, so no redo brick
    // is needed for it.
    if (saved <= depth) return;
    std::unique_ptr<BrickStack> tail(new BrickStack);
    // Redo bricks beyond the save stay behind for the caller to free. With a save at depth 4,
    // edits up to 5 and undos down to 2, the redo stack holds three bricks and the top two,
    // leading to 3 and then 4, are kept.
    int count = std::min(saved - depth, (int) redo->size());
    for (int i = 0; i < count; i++) tail->push(redo->pop());
    if (BrickStack *older = p_savedTail.take(vp)) {
      *tail += *older;
      // Only the old container is deleted; its bricks now belong to the new tail.
      delete older;
    }
    p_savedTail[vp] = tail.release();
    p_saveMarker[vp] = depth;
  }

  // Makes the current state the one undoAll() returns to; it writes no pixels itself. The older
  // tail led to an earlier save and is dropped, while the undo and redo stacks stay, so saved
  // edits can still be undone.
  void EditTool::save(MdiCubeViewport *vp) {
    if (!vp) return;
    p_saveMarker[vp] = undoDepth(vp);
    freeStack(p_savedTail.take(vp));
    // The marker may be the first entry for a viewport saved without any edit.
    follow(vp);
    setEnabled(p_saveButton, false);
    vp->cubeChanged(false);
    vp->setCaption();
  }

  // Writes only cube pixels; the stacks, the saved depth and the buttons are left as they are.
  void EditTool::undoAll(MdiCubeViewport *vp) {
    if (!vp) return;
    if (vp->cube()->isReadOnly()) {
      showError("Cube is Read Only");
      return;
    }
    int saved = savedDepth(vp);
    int depth = undoDepth(vp);
    try {
      if (depth > saved) {
        BrickStack *undo = p_undoEdit[vp];
        // Runs from the newest edit to the oldest, so that where edits overlap the oldest pixels
        // are written last. With depth 5 and saved depth 3 it writes bricks 4 and 3.
        for (int i = depth - 1; i >= saved; i--) vp->cube()->write(*undo->at(i));
      }
      else if (saved > depth && p_redoEdit.contains(vp)) {
        // Edits undone after the save come back, the newest undo first.
        BrickStack *redo = p_redoEdit[vp];
        int count = std::min(saved - depth, (int) redo->size());
        // Reads from the top of the redo stack downwards without popping: with four bricks and two
        // to write, indexes 3 and 2.
        for (int i = 0; i < count; i++) vp->cube()->write(*redo->at(redo->size() - 1 - i));
      }
      // From the saved depth on to the last save, past edits that dropped its redo bricks.
      if (BrickStack *tail = p_savedTail.value(vp, nullptr)) {
        // The tail starts from the pixels at the saved depth, so it has to follow the writes
        // above. When the depths are equal, it is all that is written.
        for (Brick *brick : *tail) vp->cube()->write(*brick);
      }
    }
    catch (...) {
      reportFailure();
    }
  }

  void EditTool::removeViewport(QObject *vp) {
    // The viewport is being destroyed: only its address is compared.
    for (MdiCubeViewport *key : p_undoEdit.keys() + p_redoEdit.keys() + p_saveMarker.keys() +
                                p_savedTail.keys()) {
      // A viewport kept in several maps appears several times in the joined key list. The first
      // match removes everything, and the contains() tests make the later ones do nothing.
      if (static_cast<QObject *>(key) != vp) continue;
      if (p_undoEdit.contains(key)) freeStack(p_undoEdit.take(key));
      if (p_redoEdit.contains(key)) freeStack(p_redoEdit.take(key));
      if (p_savedTail.contains(key)) freeStack(p_savedTail.take(key));
      p_saveMarker.remove(key);
    }
  }

  // The buttons are shared by all viewports while the stacks are not, so their state is taken anew
  // from the active viewport's stacks.
  void EditTool::updateTool() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    bool undo = undoDepth(vp) > 0;
    bool redo = redoDepth(vp) > 0;
    setEnabled(p_undoButton, undo);
    setEnabled(p_saveButton, undo || redo);
    setEnabled(p_redoButton, redo);
    if (!undo || !redo) follow(vp);
  }

  // value() does not insert a missing key, so asking about an unknown viewport does not make
  // knows() true.
  int EditTool::undoDepth(MdiCubeViewport *vp) const {
    BrickStack *s = p_undoEdit.value(vp, nullptr);
    return s ? s->size() : 0;
  }

  int EditTool::redoDepth(MdiCubeViewport *vp) const {
    BrickStack *s = p_redoEdit.value(vp, nullptr);
    return s ? s->size() : 0;
  }

  // A stack emptied by undo or redo stays in its map, so this can be true while both depths are 0.
  bool EditTool::knows(MdiCubeViewport *vp) const {
    return p_undoEdit.contains(vp) || p_redoEdit.contains(vp) || p_saveMarker.contains(vp) ||
           p_savedTail.contains(vp);
  }

  // Deleting a stack of pointers does not delete the bricks, so they go first. Null is accepted
  // because take() returns it for a viewport with no entry.
  void EditTool::freeStack(BrickStack *stack) {
    if (!stack) return;
    qDeleteAll(*stack);
    delete stack;
  }
}
