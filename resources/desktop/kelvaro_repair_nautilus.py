"""Files (Nautilus): "Repair with Tarnwick" on ZIP archives."""

import subprocess

from gi.repository import GObject, Nautilus


class RepairWithTarnwick(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *arguments):
        # Nautilus 43 passes the files alone, earlier versions the window first.
        files = arguments[-1]
        paths = [
            item.get_location().get_path()
            for item in files
            if item.get_mime_type() == "application/zip" and item.get_location().get_path()
        ]
        if not paths:
            return []
        repair = Nautilus.MenuItem(
            name="Kelvaro::RepairWithTarnwick",
            label="Repair with Tarnwick",
            tip="Recover the files of the damaged archives",
        )
        repair.connect("activate", self._repair, paths)
        return [repair]

    @staticmethod
    def _repair(_item, paths):
        # Started on its own, so that it outlives the file manager's window; a
        # running Tarnwick takes the archives itself.
        subprocess.Popen(["Tarnwick", *paths], start_new_session=True)
