#pragma once

#include "kit/widgets/music/song_picker_sheet.h"

// A picker that reads its own list: the loading view while the read runs, then a row for each
// item it answered (the empty view without any), or the failure's text with a retry that reads
// again. A read that ends after the sheet has gone changes nothing.
template <typename Item>
class LoadingPickerSheet : public SongPickerSheet {
public:
    struct Source {
        std::function<QCoro::Task<ServiceResult<QList<Item>>>()> read;
        std::function<SongPickerRow(const Item &item)> row;
        std::function<QString(const ServiceFailure &failure)> failureText;
        // Under which a failed retry is logged.
        QString tag;
    };

    LoadingPickerSheet(const QString &heading, SongPickerLook look, Source source, QWidget *parent)
        : SongPickerSheet(heading, {}, std::move(look), parent)
        , m_source(std::move(source))
    {
    }
    ~LoadingPickerSheet() override { *m_alive = false; }

    const QList<Item> &items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    // The failed read's text, as the source made it; empty unless the last read failed.
    QString errorText() const { return m_errorText; }

    QCoro::Task<> reload()
    {
        const std::shared_ptr<bool> alive = m_alive;
        m_loading = true;
        m_errorText.clear();
        showLoading();
        loadStarted();
        updateGeometry();
        auto read = m_source.read();
        ServiceResult<QList<Item>> loaded = co_await std::move(read);
        if (!*alive)
            co_return;
        m_items.clear();
        m_loading = false;
        if (!loaded) {
            m_errorText = m_source.failureText(loaded.failure());
            showError(m_errorText, [this] { runDetached(reload(), m_source.tag); });
        } else {
            m_items = std::move(loaded).value();
            QList<SongPickerRow> rows;
            for (const Item &item : m_items)
                rows.append(m_source.row(item));
            setRows(rows);
        }
        loadEnded();
        updateGeometry();
    }

protected:
    // Starts the first read; a sheet calls it once it is built.
    void startLoading() { runDetached(reload(), m_source.tag); }
    // Once each read's loading view shows, and after it has shown its outcome.
    virtual void loadStarted() {}
    virtual void loadEnded() {}

private:
    Source m_source;
    QList<Item> m_items;
    bool m_loading = true;
    QString m_errorText;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
