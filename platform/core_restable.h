// The table of resources compiled into the program (generated from res/ by nx_resgen).
#pragma once

struct NXResTableEntry {
    unsigned kind;              // 0: string-table entry; 1: typed resource
    const char* type;           // "#10" for a numbered type, else the upper-case type name
    const char* name;           // "#id" for a numbered resource, else the upper-case name
    unsigned id;                // string id (kind 0)
    const unsigned char* data;  // Windows-1252 text for strings (no zero counted in size)
    unsigned size;
};

extern const NXResTableEntry nx_res_table[];
extern const unsigned nx_res_table_count;
