#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ScanLibraryTab;

// Lets the library page's app bar start the sources tab's add-folder flow.
class ScanLibraryTabController {
public:
    void addFolder();
    void bind(ScanLibraryTab *tab) { m_tab = tab; }

private:
    QPointer<ScanLibraryTab> m_tab;
};

// The music-sources tab. The scan folders come with their own screens; until then the tab shows
// the shared scan-library empty state and reports no sources.
class ScanLibraryTab : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<QString> deviceSn;
        int refreshCounter = 0;
        std::optional<int> sourceCount;
    };
    ScanLibraryTab(const Params &params, ScanLibraryTabController *controller, std::function<void(int)> onSourceCountChanged,
                   QWidget *parent = nullptr);
    void update(const Params &params) { m_params = params; }
    void addFolder() {}
    std::function<void()> onRefresh;

private:
    Params m_params;
};
