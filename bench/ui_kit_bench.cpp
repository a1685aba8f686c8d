// Frame times of the widget kit offscreen: scrolling a 10,000-row painted list, and how long
// a push takes before its animation can start (route build, snapshots, first surface paint).
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/widgets/common/painted_list_delegate.h"

#include <benchmark/benchmark.h>

#include <QtCore/QAbstractListModel>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

namespace {

class RowsModel : public QAbstractListModel {
public:
    // A valid parent means a row was asked for its children; answering 0 keeps the model a flat
    // list.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 10000; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("Song title number %1 from a long library").arg(index.row());
        // Varies the text without storing anything: row 100 gives Artist 3 and Album 7, and a pair
        // first repeats after 97 × 31 = 3,007 rows.
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Artist %1 · Album %2").arg(index.row() % 97).arg(index.row() % 31);
        return {};
    }
};

void BM_ScrollPaintedList(benchmark::State &state)
{
    RowsModel model;
    QListView view;
    view.setUniformItemSizes(true);
    // Makes the scroll bar count pixels; counted per item, a step of 24 would jump 24 rows.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.setItemDelegate(new PaintedListDelegate(&view));
    view.resize(402, 720);
    view.show();
    // Lets the list lay itself out, so the viewport size and the scroll range used below are
    // settled.
    QApplication::processEvents();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = view.verticalScrollBar();
    int position = 0;
    for (auto _ : state) {
        // One frame of a fling: move 24 px and paint the viewport.
        position = (position + 24) % bar->maximum();
        // The remainder wraps the position back to the top at the end of the list: with a maximum
        // of 1,000, 984 + 24 becomes 8.
        bar->setValue(position);
        QPainter painter(&frame);
        view.viewport()->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    // One iteration is one frame, so iterations divided by the measured time give frames a second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollPaintedList)->Unit(benchmark::kMicrosecond);

void BM_PushUntilFirstFrame(benchmark::State &state)
{
    QWidget window;
    window.resize(402, 720);
    auto *navigator = new Navigator(&window);
    navigator->resize(402, 720);
    navigator->push(new PageRoute([] { return new QLabel(QStringLiteral("home")); }));
    window.show();
    QApplication::processEvents();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        navigator->push(new AppPageRoute([] { return new QLabel(QStringLiteral("page")); }));
        QPainter painter(&frame);
        // Paints at once, with no event-loop turn here since the push, so the picture is the one
        // the animation starts from.
        window.render(&painter);
        painter.end();
        state.PauseTiming();
        // The page is taken off again with the clock stopped, so teardown is not measured and
        // pages do not pile up from round to round.
        navigator->removeRoute(navigator->currentRoute());
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushUntilFirstFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Read by QApplication's constructor, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
