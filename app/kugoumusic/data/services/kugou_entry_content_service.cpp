#include "kugoumusic/data/services/kugou_entry_content_service.h"

QCoro::Task<QString> KugouEntryContentService::fetchEntryContent()
{
    co_return QString();
}
