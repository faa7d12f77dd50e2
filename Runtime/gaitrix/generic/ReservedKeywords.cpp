#include "Runtime/gaitrix/generic/ReservedKeywords.h"

#include "Runtime/gaitrix/generic/CRC32.h"

namespace gaitrix
{
namespace
{
    const char* const kKeywordTexts[] = {
#define GAITRIX_KEYWORD_TEXT(name) #name,
#define GAITRIX_KEYWORD_TEXT_DOTTED(name, text) text,
        GAITRIX_RESERVED_KEYWORDS(GAITRIX_KEYWORD_TEXT)
        GAITRIX_RESERVED_KEYWORDS_DOTTED(GAITRIX_KEYWORD_TEXT_DOTTED)
        GAITRIX_RESERVED_KEYWORDS_TAIL(GAITRIX_KEYWORD_TEXT)
#undef GAITRIX_KEYWORD_TEXT
#undef GAITRIX_KEYWORD_TEXT_DOTTED
    };
    static_assert(sizeof(kKeywordTexts) / sizeof(kKeywordTexts[0]) == eLastString, "one text per keyword");

    struct KeywordTable
    {
        ReserveKeyword entries[eLastString];
        KeywordTable()
        {
            for (uint32_t i = 0; i < eLastString; ++i)
                entries[i] = ReserveKeyword{ processCRC32(kKeywordTexts[i]), kKeywordTexts[i] };
        }
    };
}

const ReserveKeyword* ReserveKeywordTable()
{
    static const KeywordTable s_Table;
    return s_Table.entries;
}

uint32_t CRCKey(eString keyword)
{
    return ReserveKeywordTable()[keyword].m_ID;
}
}
