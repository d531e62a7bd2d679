/* libosmocore's GSM 7-bit coding of ASCII as an outside reference for the text tests.
 *
 * Prints, for each printable ASCII character, "E <char> <septets hex>" (gsm_7bit_encode_n of
 * the one character, unpacked), and for each GSM code, "D <code> <decoded hex>"
 * (gsm_7bit_decode_n of that one septet). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <osmocom/gsm/gsm_utils.h>

int main(void) {
  for (int c = 0x20; c < 0x7F; ++c) {
    char in[2] = {(char)c, 0};
    uint8_t packed[8] = {0};
    int octets = 0;
    const int septets = gsm_7bit_encode_n(packed, sizeof packed, in, &octets);
    printf("E %d ", c);
    uint32_t acc = 0;
    int bits = 0, i = 0, got = 0;
    while (got < septets) {
      if (bits < 7) {
        acc |= (uint32_t)packed[i++] << bits;
        bits += 8;
      }
      printf("%02x", acc & 0x7F);
      acc >>= 7;
      bits -= 7;
      ++got;
    }
    printf("\n");
  }
  for (int code = 0; code < 128; ++code) {
    if (code == 0x1B) continue;
    const uint8_t packed[1] = {(uint8_t)code};
    char out[8] = {0};
    gsm_7bit_decode_n(out, sizeof out, packed, 1);
    printf("D %d ", code);
    for (size_t k = 0; k < strlen(out); ++k) printf("%02x", (uint8_t)out[k]);
    printf("\n");
  }
  return 0;
}
