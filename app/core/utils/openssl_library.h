#pragma once

#include <QtCore/QString>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

// The OpenSSL crypto functions the app calls. Only the signing and key code of the streaming
// services and the DAC set-up uses them, so the library is loaded the first time one of them
// runs rather than at every start; a function is added here before a call site uses it.
#define VH_OPENSSL_FUNCTIONS(X)                                                                    \
    X(BN_CTX_free) X(BN_CTX_new) X(BN_bin2bn) X(BN_bn2bin) X(BN_clear_free) X(BN_cmp) X(BN_div)    \
    X(BN_dup) X(BN_free) X(BN_gcd) X(BN_hex2bn) X(BN_is_odd) X(BN_is_one) X(BN_is_zero) \
    X(BN_mod_inverse) X(BN_mul) X(BN_new) X(BN_num_bits) X(BN_set_word) X(BN_sub_word)           \
    X(BN_value_one) X(EVP_CIPHER_CTX_ctrl) X(EVP_CIPHER_CTX_free) X(EVP_CIPHER_CTX_new)           \
    X(EVP_DecryptFinal_ex) X(EVP_DecryptInit_ex) X(EVP_DecryptUpdate) X(EVP_DigestSign)           \
    X(EVP_DigestSignInit) X(EVP_MD_CTX_free) X(EVP_MD_CTX_new) X(EVP_PKEY_CTX_free)               \
    X(EVP_PKEY_CTX_new) X(EVP_PKEY_CTX_new_from_name) X(EVP_PKEY_CTX_new_from_pkey)              \
    X(EVP_PKEY_CTX_set1_rsa_keygen_pubexp) X(EVP_PKEY_CTX_set_rsa_keygen_bits)                    \
    X(EVP_PKEY_CTX_set_rsa_padding) X(EVP_PKEY_decrypt) X(EVP_PKEY_decrypt_init)                  \
    X(EVP_PKEY_encrypt) X(EVP_PKEY_encrypt_init) X(EVP_PKEY_free) X(EVP_PKEY_fromdata)            \
    X(EVP_PKEY_fromdata_init) X(EVP_PKEY_generate) X(EVP_PKEY_get_bn_param) X(EVP_PKEY_get_size)  \
    X(EVP_PKEY_keygen) X(EVP_PKEY_keygen_init) X(EVP_aes_256_gcm) X(EVP_sha256) X(OPENSSL_cleanse) \
    X(OSSL_PARAM_BLD_free) X(OSSL_PARAM_BLD_new) X(OSSL_PARAM_BLD_push_BN) X(OSSL_PARAM_BLD_to_param) \
    X(OSSL_PARAM_free)

// The loaded crypto library: each member is the function of the same name.
struct OpenSslLibrary {
#define VH_OPENSSL_MEMBER(name) decltype(&::name) name = nullptr;
    VH_OPENSSL_FUNCTIONS(VH_OPENSSL_MEMBER)
#undef VH_OPENSSL_MEMBER

    // The header's BN_num_bytes, which is a macro over BN_num_bits.
    int bnBytes(const BIGNUM *number) const { return (BN_num_bits(number) + 7) / 8; }

    // The library, loaded on the first call from any thread; nullptr when it cannot be loaded or
    // lacks a function (the reason in error; the load is tried once).
    static const OpenSslLibrary *load(QString *error = nullptr);
};
