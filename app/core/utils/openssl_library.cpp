#include "core/utils/openssl_library.h"

#include <QtCore/QDebug>

#include <openssl/opensslv.h>

#include <dlfcn.h>

namespace {

struct Loaded {
    OpenSslLibrary library;
    QString error;
};

Loaded loadLibrary()
{
    Loaded loaded;
    // The major version the headers were written for names the library's ABI.
    const QByteArray soname = QByteArrayLiteral("libcrypto.so.") + QByteArray::number(OPENSSL_SHLIB_VERSION);
    // Never closed: the functions are used until the process ends.
    void *handle = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = QStringLiteral("cannot load the crypto library %1: %2").arg(QString::fromLatin1(soname), QString::fromLocal8Bit(dlerror()));
    } else {
        QStringList missing;
#define VH_OPENSSL_RESOLVE(name)                                                                    \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));               \
    if (!loaded.library.name)                                                                      \
        missing.append(QStringLiteral(#name));
        VH_OPENSSL_FUNCTIONS(VH_OPENSSL_RESOLVE)
#undef VH_OPENSSL_RESOLVE
        if (!missing.isEmpty())
            loaded.error = QStringLiteral("the crypto library %1 lacks %2").arg(QString::fromLatin1(soname), missing.join(QStringLiteral(", ")));
    }
    if (!loaded.error.isEmpty())
        qWarning().noquote() << loaded.error;
    return loaded;
}

} // namespace

const OpenSslLibrary *OpenSslLibrary::load(QString *error)
{
    static const Loaded loaded = loadLibrary();
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}
