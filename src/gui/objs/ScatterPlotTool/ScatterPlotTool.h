#ifndef ScatterPlotTool_h
#define ScatterPlotTool_h

#include <QList>
#include <QPointer>
#include <QScopedPointer>

#include "ScatterPlotConfigDialog.h"
#include "Tool.h"

class QAction;
class QPainter;
class QStackedWidget;

namespace Orva {
  class MdiCubeViewport;
  class ScatterPlotWindow;
  class ToolPad;

  /**
   * The viewer tool that makes scatter plots. Its pad button and its
   * "New Scatter Plot" button open the configuration dialog, one at a time;
   * accepting it opens a scatter plot window. The tool links every open
   * window to the viewports: mouse moves over the current viewport reach
   * every window, every window draws on every viewport, and a change of any
   * window's plot repaints all viewports at once.
   */
  class ScatterPlotTool : public Tool {
      Q_OBJECT

    public:
      ScatterPlotTool(QWidget *parent);
      virtual ~ScatterPlotTool();

      void paintViewport(MdiCubeViewport *vp, QPainter *painter) override;

      QAction *toolAction();
      void setActionChecked(bool checked);

      //! The open configuration dialog, or null.
      ScatterPlotConfigDialog *configDialog() const { return m_configDialog; }
      //! The open scatter plot windows, in creation order.
      QList<ScatterPlotWindow *> windows() const;

    public slots:
      void onScatterPlotConfigAccepted();
      void onScatterPlotConfigRejected();
      void showNewScatterPlotConfig();
      void mouseMove(QPoint p, Qt::MouseButton button) override;
      void mouseLeave() override;
      void repaintViewports();

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private:
      QList< QPointer<ScatterPlotWindow> > liveWindows();
      void dropConfigDialog();

      QPointer<QAction> m_action;
      QPointer<ScatterPlotConfigDialog> m_configDialog;
      QScopedPointer< QList< QPointer<ScatterPlotWindow> > > m_plotWindows;
  };
}

#endif
