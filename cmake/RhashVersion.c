/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Prints the version of the LibRHash that the build links (0x01040300 for 1.4.3). */
#include <rhash.h>
#include <stdio.h>

int main(void)
{
    rhash_library_init();
    printf("%08lx", (unsigned long)rhash_get_version());
    return 0;
}
