// JIS X 0212 (the supplementary kanji of EUC-JP, after SS3) to code page 932.
#pragma once

// Writes the code page 932 form of row j1 and cell j2 (0x21-0x7E each) to out and
// answers its length (1 or 2): the character itself when code page 932 has it
// (many are IBM extension kanji), else the geta mark, which stands for a
// character that cannot be shown.
int JisX0212ToSjis(unsigned j1, unsigned j2, unsigned char* out);
