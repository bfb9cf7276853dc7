/*
 * Fills and frees the deviate table and its two profile tables.
 */
#include "dispersion/TRandomTable.h"

void TRandomTable::Build(TGaussianGenerator& source)
{
    Table.resize(static_cast<std::size_t>(Size));
    for (double& value : Table)
        value = source.Next();
    WindProfile.assign(static_cast<std::size_t>(ProfileSize), 0.0);
    ShearProfile.assign(static_cast<std::size_t>(ProfileSize), 0.0);
}

void TRandomTable::Release()
{
    // Swapping with an empty vector returns the memory, which clear() would keep.
    std::vector<double>().swap(Table);
    std::vector<double>().swap(WindProfile);
    std::vector<double>().swap(ShearProfile);
}
