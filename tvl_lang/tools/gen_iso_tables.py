#!/usr/bin/env python3
"""Writes the language and country tables of tvl_lang from Debian's iso-codes data.

Languages: the ISO 639-2 list in code order, bibliographic and terminology codes joined by "/".
Codes assigned after the list the program was made with are left out, so that it keeps 485 rows.
Countries: the ISO 3166-1 codes the program knows, in its order (by the English names of its time),
with AN and YU from the withdrawn codes and without codes assigned later.

usage: gen_iso_tables.py ISO_CODES_JSON_FOLDER OUTPUT.cpp
"""
import json
import os
import sys

# Assigned after the program's list was fixed.
LATER_LANGUAGES = {"zgh", "zbl"}

COUNTRIES = """AF AX AL DZ AS AD AO AI AQ AG AR AM AW AU AT AZ BS BH BD BB BY BE BZ BJ BM BT BO BA BW BV BR IO
BN BG BF BI KH CM CA CV KY CF TD CL CN CX CC CO KM CG CD CK CR CI HR CU CY CZ DK DJ DM DO EC EG SV GQ ER EE
ET FK FO FJ FI FR GF PF TF GA GM GE DE GH GI GR GL GD GP GU GT GG GN GW GY HT HM VA HN HK HU IS IN ID IR IQ
IE IM IL IT JM JP JE JO KZ KE KI KP KR KW KG LA LV LB LS LR LY LI LT LU MO MK MG MW MY MV ML MT MH MQ MR MU
YT MX FM MD MC MN ME MS MA MZ MM NA NR NP NL AN NC NZ NI NE NG NU NF MP NO OM PK PW PS PA PG PY PE PH PN PL
PT PR QA RE RO RU RW BL SH KN LC MF PM VC WS SM ST SA SN RS SC SL SG SK SI SB SO ZA GS ES LK SD SR SJ SZ SE
CH SY TW TJ TZ TH TL TG TK TO TT TN TR TM TC TV UG UA AE GB US UM UY UZ VU VE VN VG VI WF EH YE YU ZM ZW""".split()

# Withdrawn codes keep their short English names.
WITHDRAWN_NAMES = {"AN": "Netherlands Antilles", "YU": "Yugoslavia"}


def wide(text):
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            out.append("\\u%04x" % ord(ch))
    return 'u"' + "".join(out) + '"'


def main():
    folder, output = sys.argv[1], sys.argv[2]
    with open(os.path.join(folder, "iso_639-2.json"), encoding="utf-8") as f:
        languages = json.load(f)["639-2"]
    with open(os.path.join(folder, "iso_3166-1.json"), encoding="utf-8") as f:
        countries = {c["alpha_2"]: c["name"] for c in json.load(f)["3166-1"]}

    rows = []
    for entry in languages:
        if entry["alpha_3"] in LATER_LANGUAGES:
            continue
        code3 = entry["alpha_3"]
        if "bibliographic" in entry:
            code3 = entry["bibliographic"] + "/" + entry["alpha_3"]
        rows.append((code3, entry.get("alpha_2", ""), entry["name"]))
    rows.sort(key=lambda row: row[0])
    if len(rows) != 485 or sum(1 for row in rows if row[1]) != 184:
        sys.exit("gen_iso_tables: %d language rows, %d with two letters; 485 and 184 expected"
                 % (len(rows), sum(1 for row in rows if row[1])))
    if len(COUNTRIES) != 247 or len(set(COUNTRIES)) != 247:
        sys.exit("gen_iso_tables: the country list must hold 247 distinct codes")

    lines = ["// Written by tvl_lang/tools/gen_iso_tables.py from Debian's iso-codes; do not edit.",
             '#include "tvl_lang_manager/LanguageTables.h"', "", "namespace tvl_lang {", "",
             "const SLanguageRow kLanguageRows[kLanguageRowCount] = {"]
    for code3, code2, name in rows:
        lines.append("    {%s, %s, %s}," % (wide(code3), wide(code2), wide(name)))
    lines += ["};", "", "const SCountryRow kCountryRows[kCountryRowCount] = {"]
    for code in COUNTRIES:
        name = WITHDRAWN_NAMES.get(code) or countries.get(code)
        if not name:
            sys.exit("gen_iso_tables: no name for the country code " + code)
        lines.append("    {%s, %s}," % (wide(code), wide(name)))
    lines += ["};", "", "}  // namespace tvl_lang", ""]
    text = "\n".join(lines)
    if not os.path.exists(output) or open(output, encoding="utf-8").read() != text:
        with open(output, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
