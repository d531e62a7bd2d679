// The table of expected date results that test/dates_table.py computes with Python's
// datetime and dateutil, read line by line.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "clock/gda.h"

struct DatesRow {
  std::string op;
  std::vector<std::string> words;  // after the operation's name
  std::string line;
  long n(size_t i) const { return std::stol(words.at(i)); }
  // Five numbers from word i: year, month, day, hour, minutes.
  t_gda_DateBitField date(size_t i) const {
    t_gda_DateBitField d{};
    d.v_YearBitField = static_cast<u16>(n(i));
    d.v_MonthBitField = static_cast<u8>(n(i + 1));
    d.v_DayBitField = static_cast<u8>(n(i + 2));
    d.v_HourBitField = static_cast<u8>(n(i + 3));
    d.v_MinutesBitField = static_cast<u8>(n(i + 4));
    return d;
  }
};

// Runs the script with the seed; an empty table when python3 or dateutil is missing.
inline std::vector<DatesRow> dates_table(unsigned seed, unsigned rows = 300) {
  std::vector<DatesRow> table;
  const std::string cmd = std::string("python3 ") + DATES_TABLE_SCRIPT + " " + std::to_string(seed) + " " +
                          std::to_string(rows);
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return table;
  std::string line;
  for (int c; (c = fgetc(p)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    DatesRow row;
    row.line = line;
    line.clear();
    std::istringstream in(row.line);
    in >> row.op;
    for (std::string w; in >> w;) row.words.push_back(w);
    table.push_back(row);
  }
  if (pclose(p) != 0) table.clear();
  return table;
}

inline std::string date_text(const t_gda_DateBitField& d) {
  char b[40];
  std::snprintf(b, sizeof b, "%u %u %u %u %u", d.v_YearBitField, d.v_MonthBitField, d.v_DayBitField,
                d.v_HourBitField, d.v_MinutesBitField);
  return b;
}
