#pragma once
// A device that writes or shows its columns separated by a delimiter (the data logger, the chart
// recorder). Objects that hand a device several values in one channel join them with its delimiter,
// so that each value lands in a column of its own.
class TDelimitedOutput
{
public:
    virtual ~TDelimitedOutput() = default;
    virtual char GetColumnDelimiter() const = 0;
};
