"""The committed pinyin table is what the generator makes from the reading
table of Debian's unicode-data package."""
import os
import subprocess
import sys
import unittest


class GeneratedTable(unittest.TestCase):
    def test_committed_table_matches_the_generator(self):
        source = os.environ["ORVANI_SOURCE_DIR"]
        made = subprocess.run([sys.executable, os.path.join(source, "tools/pinyin/gen-pinyin-table")],
                              check=True, capture_output=True, text=True).stdout
        with open(os.path.join(source, "deskui/library/model/pinyin_table.cpp"), encoding="utf-8") as f:
            committed = f.read()
        self.assertTrue(made == committed, "run tools/pinyin/gen-pinyin-table > deskui/library/model/pinyin_table.cpp")


if __name__ == "__main__":
    unittest.main()
