/*
 * Holds the wording of three pop-up windows as rows of a colour and a text. A row of -1 and
 * nullptr closes each table, so the code that shows one passes only a pointer. The window sizes
 * are kept apart in window_commands.cpp, and a line added or widened here needs the height or
 * width changed there. The sample figures in the item help belong together: 587 of 1537 minutes
 * gives the 38%.
 */
#include "viewer/window_tables.h"

#include "core/colours.h"

// Lines are padded to 49 cells, a full-width character counting as two and a half-width one as
// one. The title line is 14 cells of blanks, 18 of bracketed title and 17 of blanks. The second
// line stays empty because the frame's rule or inner box starts within its height.
ColouredLine key_help_table[] = {
    {COLOUR_BAR, "    　　　　  《 キー操作説明 》　   　 　       "},
    {COLOUR_PLAIN, " 　　　　　　　  　　　　　　　　　　　　　　　  "},
    {COLOUR_PLAIN, "   入力キー　　|     機能                        "},
    {COLOUR_PLAIN, " --------------+-------------------------------- "},
    {COLOUR_PLAIN, " 　  ↑/↓　　 |   1 行(1月分) ﾛｰﾙｱｯﾌﾟ/ﾛｰﾙﾀﾞｳﾝ   "},
    {COLOUR_PLAIN, " 　  ←/→　　 |   6 行(6月分) ﾛｰﾙｱｯﾌﾟ/ﾛｰﾙﾀﾞｳﾝ   "},
    {COLOUR_PLAIN, " ROLLUP/ROLLDN |  12 行(12月分)ﾛｰﾙｱｯﾌﾟ/ﾛｰﾙﾀﾞｳﾝ   "},
    {COLOUR_PLAIN, " SHIFT + ↑/↓ |　先頭/最終行へ　　　　　　　    "},
    {COLOUR_PLAIN, " SHIFT + ←/→ |  １年単位で ﾛｰﾙｱｯﾌﾟ/ﾛｰﾙﾀﾞｳﾝ     "},
    {COLOUR_PLAIN, "     SPACE     |  表示項目の切替え(ψﾒﾆｭｰ時のみ) "},
    {COLOUR_PLAIN, "     RETURN    |  DAZERA の起動                  "},
    {COLOUR_PLAIN, "      [I]   　 |　オプション設定状況の表示       "},
    {COLOUR_PLAIN, "      [P]   　 |　表示項目の表示    　　　　　   "},
    {COLOUR_PLAIN, "      HELP　　 |　キー操作説明の表示         　　"},
    {COLOUR_PLAIN, "  ESC/BS/HOME  |  終了                           "},
    {COLOUR_PLAIN, " 　　　　　　　  　　　　　　　　　　　　　　　  "},
    {-1, nullptr},
};

// The backslash before -230 is the yen sign of the money texts.
ColouredLine item_help_table[] = {
    {COLOUR_BAR, "　　 　　　　　   《表示項目の説明》                   "},
    {COLOUR_PLAIN, "　　　　　　　　　　　　　　　　　　　　　　　　　　　 "},
    {COLOUR_PLAIN, "【項目】  【例】   【内容】                            "},
    {COLOUR_PLAIN, " 年 月 : 1995.08 : 計算対象の日付                      "},
    {COLOUR_PLAIN, " 適用  :   587分 : ﾃﾚﾎｰﾀﾞｲ適用時間帯に通話した実時間   "},
    {COLOUR_PLAIN, " 通話  :  1537分 : １月に通話した実時間  (時間:分')    "},
    {COLOUR_PLAIN, " 割合  :   (38%) : 「適用」の「通話」に対する割合      "},
    {COLOUR_PLAIN, " 度数  :   157   : ﾃﾚﾎｰﾀﾞｲ適用時間帯に通話した度数     "},
    {COLOUR_PLAIN, " 損得  : \\ -230  : ﾃﾚﾎｰﾀﾞｲを導入した場合の損得金額     "},
    {COLOUR_PLAIN, " 判定  :   (__;  : お得時(^^)、損な時(__;              "},
    {COLOUR_PLAIN, " 最高  : / 2510  : 通話が全てﾃﾚﾎｰﾀﾞｲ時間帯だった場合の "},
    {COLOUR_PLAIN, "                   損得金額                            "},
    {COLOUR_PLAIN, " 元取  : ｱﾄ 92分 : 後何分間ﾃﾚﾎｰﾀﾞｲ時間帯に通話したら元 "},
    {COLOUR_PLAIN, "                   が取れたか                          "},
    {COLOUR_PLAIN, "　　　　　　　　　　　　　　　　　　　　　　　　　　　 "},
    {COLOUR_PLAIN, " 今月予想  : 今月や最近３ヶ月の通話ﾍﾟｰｽを元にした、    "},
    {COLOUR_PLAIN, "　　　　　　 適用時間帯の通話実時間や損得金額          "},
    {COLOUR_PLAIN, "　　　　　　　　　　　　　　　　　　　　　　　　　　　 "},
    {-1, nullptr},
};

// The slanting strokes are full-width characters, so they need no escaping, and removing one takes
// two blanks to keep the line at 42 cells. The top of the head, for example, is 14 blanks, six
// strokes of two cells and 16 blanks.
ColouredLine portrait_table[] = {
    {COLOUR_BAR, "              《 作者 近影 》             "},
    {COLOUR_PLAIN, "                                          "},
    {COLOUR_PLAIN, "              ＿＿＿＿＿＿                "},
    {COLOUR_PLAIN, "            ／～～～～～～＼              "},
    {COLOUR_PLAIN, "           ｜  θ      θ  ｜             "},
    {COLOUR_PLAIN, "           ｜      ▽      ｜             "},
    {COLOUR_PLAIN, "            ＼＿＿＿＿＿＿／              "},
    {COLOUR_PLAIN, "              ／｜    ｜＼                "},
    {COLOUR_PLAIN, "  キュ～    <   ｜ｗｗ｜                  "},
    {COLOUR_PLAIN, "                ｜    ｜                  "},
    {COLOUR_PLAIN, "              ＿｜    ｜＿                "},
    {COLOUR_PLAIN, "                                          "},
    {-1, nullptr},
};
