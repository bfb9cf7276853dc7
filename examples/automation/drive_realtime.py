#!/usr/bin/python3
"""Drives a Vortisan real-time run from a CSV file over the D-Bus session bus.

The first line of the CSV file names the channels; every further line holds one value per channel for
one measurement period. The project open in Vortisan must hold an enabled real-time data server whose
channels are cabled to whatever takes the values (sensors, data loggers).

    /usr/bin/python3 drive_realtime.py periods.csv

The script sets the channel count (when it differs) and the names, starts the run, and for each period
waits until Vortisan is ready, sets the values and asks for a step; at the end it calls Done, which
completes the run (the output files are closed) and rewinds the project to edit mode. It needs
Debian's python3-dbus. When no Vortisan runs, the bus starts one (see "vortisan --regserver").
"""

import argparse
import csv
import sys
import time

import dbus

SERVICE = "Vortisan.RealTimeDataCAS"
PATH = "/Vortisan/RealTimeDataCAS"
INTERFACE = "Vortisan.IRealTimeDataCAS"


def read_periods(path):
    """The channel names and the rows of values; every row has one value per name."""
    with open(path, newline="", encoding="utf-8") as file:
        rows = [row for row in csv.reader(file) if any(field.strip() for field in row)]
    if not rows:
        raise ValueError(f"{path}: no channel names on the first line")
    names = [name.strip() for name in rows[0]]
    for number, row in enumerate(rows[1:], start=2):
        if len(row) != len(names):
            raise ValueError(f"{path}, line {number}: {len(row)} values for {len(names)} channels")
    return names, [[value.strip() for value in row] for row in rows[1:]]


def wait_until_ready(server, timeout):
    """Polls the calculation state until Vortisan takes new data (1)."""
    end = time.monotonic() + timeout
    while server.GetCalculationState() != 1:
        if time.monotonic() > end:
            raise TimeoutError(f"Vortisan was not ready within {timeout} s")
        time.sleep(0.02)


def drive(server, names, periods, timeout):
    if server.GetChannelCount() != len(names):
        server.SetChannelCount(len(names))
    for index, name in enumerate(names):
        server.SetChannelName(index, name)
    server.Start()
    for values in periods:
        wait_until_ready(server, timeout)
        for index, value in enumerate(values):
            server.SetChannelValue(index, value)
        server.Step()
    wait_until_ready(server, timeout)
    server.Done()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv", help="channel names on the first line, one period per further line")
    parser.add_argument("--timeout", type=float, default=60.0, help="longest wait for one step, in seconds")
    arguments = parser.parse_args()
    try:
        names, periods = read_periods(arguments.csv)
        bus = dbus.SessionBus()
        server = dbus.Interface(bus.get_object(SERVICE, PATH), INTERFACE)
        drive(server, names, periods, arguments.timeout)
    except dbus.exceptions.DBusException as error:
        print(f"drive_realtime: {error.get_dbus_name()}: {error.get_dbus_message()}", file=sys.stderr)
        return 1
    except (OSError, ValueError, TimeoutError) as error:
        print(f"drive_realtime: {error}", file=sys.stderr)
        return 1
    print(f"drive_realtime: {len(periods)} periods sent")
    return 0


if __name__ == "__main__":
    sys.exit(main())
