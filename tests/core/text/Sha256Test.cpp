#include "core/text/Sha256.h"

#include <gtest/gtest.h>

// The standard's vectors: no bytes, one block, and 56 bytes, whose padding
// takes a second block.
TEST(Sha256, DigestsInBase64MatchTheStandardVectors) {
    EXPECT_EQ(Sha256::Base64Digest(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(Sha256::Base64Digest("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    EXPECT_EQ(Sha256::Base64Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE=");
}
