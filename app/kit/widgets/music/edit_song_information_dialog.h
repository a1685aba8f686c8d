#pragma once

#include "data/models/music_model.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVariantAnimation;

// What the song editor hands back: the new title, artist, album and genre of a song. Any of them
// may be empty; none carries blanks at either end.
struct SongInformationEdit {
    QString title;
    QString artist;
    QString album;
    QString genre;
    bool operator==(const SongInformationEdit &) const = default;
};

// The editor of a library song's title, artist, album and genre: a sheet with three fields and,
// for files the device can tag, a genre strip. It sends nothing: show() returns what Confirm
// chose, or nothing when the sheet was cancelled or dismissed.
class EditSongInformationDialog : public QWidget {
    Q_OBJECT
public:
    EditSongInformationDialog(const MusicModel &music, bool supportsGenreEditing, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<SongInformationEdit>> show(QWidget *context, MusicModel music);

    // The genre strip is offered for local files, USB and network shares, not for web or
    // cloud-drive addresses.
    static bool _supportsGenreEditing(const QString &path);
    // A stored value as the field starts with: its first line trimmed, or empty for a placeholder
    // such as "Unknown Artist".
    static QString _editableMetadata(const std::optional<QString> &value);
    static const QStringList &genres();
    // The sheet's lift over the on-screen keyboard, eased over 180 ms.
    static constexpr int kKeyboardInsetMs = 180;

    SongInformationEdit _submit() const;
    QString selectedGenre() const { return _selectedGenre; }
    void selectGenre(const QString &genre);
    void resetGenre();
    QLineEdit *titleField() const { return _titleController; }
    QLineEdit *artistField() const { return _artistController; }
    QLineEdit *albumField() const { return _albumController; }
    QList<QAbstractButton *> genreChips() const { return m_chips; }
    QAbstractButton *confirmButton() const { return m_confirm; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    QSize sizeHint() const override;
    // The bottom space kept free for the keyboard; follows the input method's keyboard.
    void setKeyboardInset(int pixels);
    int keyboardInset() const { return m_targetInset; }

Q_SIGNALS:
    void confirmed(const SongInformationEdit &edit);
    void cancelled();

protected:
    // The editor's own sheet surface: the theme's card with curved top corners.
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshGenre();
    void applyInset(int pixels);
    // The fields' and scroll bars' colours in the theme the editor is shown under.
    void applyPalette();

    MusicModel m_music;
    bool m_supportsGenreEditing;
    QLineEdit *_titleController = nullptr;
    QLineEdit *_artistController = nullptr;
    QLineEdit *_albumController = nullptr;
    QString _selectedGenre;
    QLabel *m_genreValue = nullptr;
    QList<QAbstractButton *> m_chips;
    QList<QWidget *> m_scrollAreas;
    QAbstractButton *m_confirm = nullptr;
    QAbstractButton *m_cancel = nullptr;
    QWidget *m_inset = nullptr;
    QVariantAnimation *m_insetAnimation = nullptr;
    int m_targetInset = 0;
};
