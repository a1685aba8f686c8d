"""An independent reading of the cloud-music signing exchange, for the tests.

Reads one JSON request on standard input and prints one JSON answer:
  {"op": "seal", "clientPublicKey": <JSON text>, "plaintext": <text>}
      -> {"algorithm", "encryptedKey", "iv", "ciphertext"}: the plaintext sealed to the key the
         way a player does (RSA PKCS#1 v1.5 key wrap, AES-256-GCM with the tag appended).
  {"op": "verify", "publicKeyPem": <text>, "query": [[key, value], ...]}
      -> {"canonical": <text>, "valid": bool}: the canonical text of the query without sign and
         whether sign is an RSASSA-PKCS1-v1_5 SHA-256 signature of it.
"""
import base64
import json
import os
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.hazmat.primitives.ciphers.aead import AESGCM


def unb64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def seal(request):
    key = json.loads(request["clientPublicKey"])
    n = int.from_bytes(unb64url(key["modulus"]), "big")
    e = int.from_bytes(unb64url(key["exponent"]), "big")
    public = rsa.RSAPublicNumbers(e, n).public_key()
    aes = os.urandom(32)
    nonce = os.urandom(12)
    sealed = AESGCM(aes).encrypt(nonce, request["plaintext"].encode("utf-8"), None)
    return {
        "algorithm": "RSA-PKCS1+A256GCM",
        "encryptedKey": base64.b64encode(public.encrypt(aes, padding.PKCS1v15())).decode(),
        "iv": base64.b64encode(nonce).decode(),
        "ciphertext": base64.b64encode(sealed).decode(),
    }


def verify(request):
    public = serialization.load_pem_public_key(request["publicKeyPem"].encode())
    pairs = [(k, v) for k, v in request["query"] if k != "sign" and v.strip() != ""]
    # Python compares str by code point; the keys are ASCII, where that is the code-unit order.
    canonical = "&".join(k + "=" + v for k, v in sorted(pairs, key=lambda p: p[0]))
    sign = dict(request["query"]).get("sign", "")
    try:
        public.verify(base64.b64decode(sign, validate=True), canonical.encode("utf-8"), padding.PKCS1v15(), hashes.SHA256())
        valid = True
    except (InvalidSignature, ValueError):
        valid = False
    return {"canonical": canonical, "valid": valid}


def main():
    request = json.load(sys.stdin)
    op = request.get("op")
    if op == "seal":
        answer = seal(request)
    elif op == "verify":
        answer = verify(request)
    else:
        raise SystemExit("unknown op")
    json.dump(answer, sys.stdout)


if __name__ == "__main__":
    main()
