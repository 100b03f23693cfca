// The hall's three kinds of data file: the wallet, and per machine type its
// machine table and setting odds. Each is a table of labels, defaults and
// the fields that receive the values.
//
// [SECTION] wallet
// [SECTION] machine table: eight blocks of six weights, setting 6 first
// [SECTION] setting odds: settings 6 down to 2, the rest goes to setting 1
// [SECTION] shared
// [SECTION] the files' readers and writer
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/hall_state.h"
#include "core/outcomes.h"
#include "files/files.h"

namespace {

// [SECTION] wallet

struct WalletLine {
    const char* label;
    int defaultValue;
    int Wallet::*field;
};

constexpr WalletLine walletLines[] = {
    {"現資金(千円単位)", 30, &Wallet::funds},
    {"ゲームオーバー回数", 0, &Wallet::gameOverCount},
    {"貸出枚数/千円", 47, &Wallet::lendRate},
    {"交換率(50→等価、60→6枚交換)", 60, &Wallet::exchangeRate},
    {"日数", 0, &Wallet::days},
    {"過去最高日数", 0, &Wallet::bestDays},
    {"過去最高資金残高", 30, &Wallet::bestFunds},
    {"過去最高瞬間獲得枚数", 0, &Wallet::bestCoinsInHand},
    {"過去最高瞬間差枚", 0, &Wallet::bestDifference},
};
constexpr int WalletSize = sizeof walletLines / sizeof walletLines[0];
constexpr const char* WalletName = "money.txt";

// [SECTION] machine table: eight blocks of six weights, setting 6 first

constexpr int BlockCount = OutcomeCount;

// The outcomes in the order of their blocks in the file.
std::array<const OutcomeRow*, BlockCount> RowsInFileOrder() {
    std::array<const OutcomeRow*, BlockCount> rows{};
    for (const OutcomeRow& row : outcomeTable) rows[row.fileBlock] = &row;
    return rows;
}

// [SECTION] setting odds: settings 6 down to 2, the rest goes to setting 1

constexpr const char* oddsLabels[5] = {"設定6の確率", "設定5の確率", "設定4の確率", "設定3の確率", "設定2の確率"};
constexpr int oddsDefaults[5] = {3, 7, 14, 20, 26};
constexpr const char* OddsClosingLine = "設定1の確率は 100-（設定6～設定2までの確率）";

// [SECTION] shared

// Default lines of a file: each label with its value below it.
void AddPair(std::vector<std::string>& lines, std::string label, int value) {
    lines.push_back(std::move(label));
    lines.push_back(std::to_string(value));
}

bool Read(const char* path, const std::vector<std::string>& defaultLines, std::span<int* const> targets) {
    std::vector<const char*> lines;
    for (const std::string& line : defaultLines) lines.push_back(line.c_str());
    return ReadLabelledValues(path, lines, targets);
}

bool KnownMachineType() { return hall.session.machineType >= Center && hall.session.machineType <= Classic; }

}  // namespace

// [SECTION] the files' readers and writer

namespace {
std::string dataFolder = "data";
}  // namespace

void SetDataFolder(std::string folder) { dataFolder = std::move(folder); }

std::string DataPath(const char* name) { return dataFolder + "/" + name; }

bool ReadWallet() {
    std::vector<std::string> lines;
    int* targets[WalletSize];
    for (int i = 0; i < WalletSize; ++i) {
        AddPair(lines, walletLines[i].label, walletLines[i].defaultValue);
        targets[i] = &(hall.wallet.*walletLines[i].field);
    }
    return Read(DataPath(WalletName).c_str(), lines, targets);
}

bool WriteWallet() {
    LabelledValue values[WalletSize];
    for (int i = 0; i < WalletSize; ++i) values[i] = {walletLines[i].label, hall.wallet.*walletLines[i].field};
    return WriteLabelledValues(DataPath(WalletName).c_str(), values);
}

bool ReadMachineTable() {
    // A type outside 1..4 has no files; the table keeps what it holds.
    if (!KnownMachineType()) return false;
    MachineTable& table = hall.table;
    std::vector<std::string> lines;
    std::vector<int*> targets;
    for (const OutcomeRow* row : RowsInFileOrder()) {
        for (int setting = 6; setting >= 1; --setting) {
            std::string label = "設定" + std::to_string(setting) + "の" + row->fileName + "確率";
            if (setting == 6) label += "/65536";
            AddPair(lines, std::move(label), row->defaultWeights[setting - 1]);
            targets.push_back(&(table.*row->weights)[setting - 1]);
        }
    }
    AddPair(lines, "ランプのX座標", DefaultLampX);
    targets.push_back(&table.lampX);
    AddPair(lines, "ランプのY座標", DefaultLampY);
    targets.push_back(&table.lampY);

    const std::string path = DataPath(("settei_dai" + std::to_string(hall.session.machineType) + ".txt").c_str());
    return Read(path.c_str(), lines, targets);
}

bool ReadSettingOdds(SettingOdds& odds) {
    // A weight whose line is missing counts as 0, not as the last machine's.
    odds = SettingOdds{};
    if (!KnownMachineType()) return false;
    std::vector<std::string> lines;
    int* targets[5];
    for (int i = 0; i < 5; ++i) {
        AddPair(lines, oddsLabels[i], oddsDefaults[i]);
        targets[i] = &odds.weight[5 - i];
    }
    lines.push_back(OddsClosingLine);

    const std::string path = DataPath(("settei" + std::to_string(hall.session.machineType) + ".txt").c_str());
    return Read(path.c_str(), lines, targets);
}
