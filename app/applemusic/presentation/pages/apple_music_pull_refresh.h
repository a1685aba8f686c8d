#pragma once

#include "kit/widgets/common/pull_to_refresh.h"

#include <QCoro/QCoroTask>

#include <functional>

// A list pulled down to refresh with one load: the indicator spins until the load ends, and a
// refresh asked for while one runs starts none.
class AppleMusicPullRefresh : public PullToRefresh {
public:
    AppleMusicPullRefresh(QAbstractScrollArea *area, std::function<QCoro::Task<>()> load);
    void refresh();

private:
    std::function<QCoro::Task<>()> m_load;
    bool m_running = false;
};
