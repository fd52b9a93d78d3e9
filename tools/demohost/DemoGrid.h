#pragma once

#include <QString>

// The demo's adjustment grid: the grid file of its default company and period
// (001, 2024), so that the workbench opens on a year of rows to post, close and
// print. Coefficients come from the shipped index script, computed as the
// workbench does with "Bilanço Tarih Yıl Üfe" ticked (base: December 2024);
// each row's amount is its account's balance in the demo ledger at its date.
namespace DemoGrid {

QString fileName(); // "001_2024.vexu"

// Writes the grid file, replacing one of the same name. Throws AppError.
void write(const QString &file, const QString &indexScript);

} // namespace DemoGrid
