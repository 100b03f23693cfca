// Every fact about a machine type, one row each, by type 1..4: the key that
// picks it, its names on screen and in files, and the names of its files in
// the data folder. The entrance, the installation, the files, the screens and
// the companion all read this table; nothing else names a machine type.
#pragma once

enum MachineType { Center = 1, Ladies = 2, Couple = 3, Classic = 4 };

constexpr int MachineTypeCount = 4;

struct MachineTypeRow {
    MachineType type;
    char key;                  // the digit that picks it on the entrance, main keys or keypad
    const char* entranceLine;  // its line on the entrance
    const char* screenName;    // its short name on the play and balance screens
    const char* name;          // plain English, for files and terminals
    const char* tableFile;     // its machine table in the data folder
    const char* oddsFile;      // its setting odds
    const char* lampOnImage;   // the lit lamp
    const char* lampOffImage;  // the dark lamp
};

constexpr MachineTypeRow machineTypes[MachineTypeCount] = {
    {Center, '1', "無音中央告知タイプ→1キーを押下でスタート", "中央", "Center", "settei_dai1.txt", "settei1.txt",
     "lamp1.png", "nasi1.png"},
    {Ladies, '2', "告知音付き女性向け→2", "女性", "Ladies", "settei_dai2.txt", "settei2.txt", "lamp2.png",
     "nasi2.png"},
    {Couple, '3', "幸せな２人の方向け→3", "幸せ", "Couple", "settei_dai3.txt", "settei3.txt", "lamp3.png",
     "nasi3.png"},
    {Classic, '4', "古典が好きな方向け→4", "古典", "Classic", "settei_dai4.txt", "settei4.txt", "lamp4.png",
     "nasi4.png"},
};

constexpr bool IsMachineType(int type) { return type >= Center && type <= Classic; }

// A type outside 1..4 has no names and no files: every text of its row is "".
constexpr MachineTypeRow NoMachineType = {static_cast<MachineType>(0), 0, "", "", "", "", "", "", ""};

constexpr const MachineTypeRow& MachineTypeOf(int type) {
    return IsMachineType(type) ? machineTypes[type - Center] : NoMachineType;
}

// A machine type's name for files and terminals; "" outside 1..4.
constexpr const char* MachineTypeName(int type) { return MachineTypeOf(type).name; }

constexpr bool TypeRowsInOrder() {
    for (int i = 0; i < MachineTypeCount; ++i) {
        if (machineTypes[i].type != Center + i || machineTypes[i].key != '1' + i) return false;
    }
    return true;
}
static_assert(TypeRowsInOrder(), "one row per type, in the order of MachineType, picked by its own digit");
