/*
 * Builds a centred row of spinner and caption between two stretches, which switches between a
 * loading state and a text state. Each switch sets the spinner, the caption and the retry button
 * together.
 */
#include "kit/widgets/common/list_more_footer.h"

#include "generated/l10n/app_localizations.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/themed_label.h"

#include <QtWidgets/QHBoxLayout>

ListMoreFooter::ListMoreFooter(const QString &textName, QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->addStretch(1);
    m_spinner = new GifLoadingWidget(18, ThemePalette::of(this).loadingIndicator, 800, this);
    m_row->addWidget(m_spinner);
    m_text = new ThemedLabel(QString(), ThemedLabel::Role::caption, this);
    m_text->setObjectName(textName);
    m_row->addWidget(m_text);
    m_row->addStretch(1);
    m_spinner->hide();
}

QAbstractButton *ListMoreFooter::addRetry(const QString &objectName)
{
    m_retry = new AppButton(S::of(this).retry(), AppButton::Kind::text, this);
    m_retry->setObjectName(objectName);
    m_retry->hide();
    // The row holds stretch 0, spinner 1, caption 2 and stretch 3, so index 3 puts the button
    // after the caption and before the closing stretch, which keeps the group centred.
    m_row->insertWidget(3, m_retry);
    return m_retry;
}

void ListMoreFooter::showLoading()
{
    // Null until addRetry has been called.
    if (m_retry)
        m_retry->hide();
    m_spinner->show();
    m_text->setText(S::of(this).statusLoading());
}

void ListMoreFooter::showText(const QString &text, bool withRetry)
{
    if (m_retry)
        m_retry->setVisible(withRetry);
    m_spinner->hide();
    m_text->setText(text);
}

QString ListMoreFooter::text() const { return m_text->text(); }
