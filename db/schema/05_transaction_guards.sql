-- Entered transactions: what no connection may do to an authorised one, the change log
-- of the pending ones, and their lookup. Every object is created with "create or alter"
-- (the index only when it is missing), so that the script also brings a branch database
-- of an earlier release up to date (branchdb::upgradeBranchDatabase).

set term ^ ;

-- The pending and draft transactions, which the limits of the entry rows subtract.
execute block as
begin
  if (not exists (select 1 from rdb$indices where rdb$index_name = 'TRA_MAST_PENDING')) then
    execute statement 'create index tra_mast_pending on tra_mast (flotor)';
end^

-- An authorised transaction is posted history: its header and its lines stay as they
-- are, whoever connects (its ledger, savings history and balances would otherwise be
-- left without their transaction).
create or alter trigger tra_mast_guard for tra_mast before update or delete as
begin
  if (old.flotor = 'Y') then
    exception e_wivsar 'Transaksi ' || trim(old.notran)
      || ' sudah diotorisasi: tidak bisa diubah atau dihapus.';
end^

create or alter trigger tra_detl_guard for tra_detl before update or delete as
declare variable authorised char(15);
begin
  select notran from tra_mast where notran = old.notran and flotor = 'Y' into :authorised;
  if (authorised is null and updating) then
    select notran from tra_mast where notran = new.notran and flotor = 'Y' into :authorised;
  if (authorised is not null) then
    exception e_wivsar 'Transaksi ' || trim(authorised)
      || ' sudah diotorisasi: barisnya tidak bisa diubah atau dihapus.';
end^

-- The member rows' limits subtract what pending and draft transactions withdraw and pay,
-- so their changes go to the same change log as those of the balances
-- (04_member_rows_changes.sql): one row per transaction, written by its first change.
-- A change of nothing but the hold of a save (06_save_lease.sql) is none of theirs.
create or alter trigger tra_mast_changed for tra_mast after insert or update or delete as
begin
  if (updating and new.notran = old.notran and new.flotor = old.flotor
      and new.norefs is not distinct from old.norefs and new.tgltra is not distinct from old.tgltra
      and new.tglbyr is not distinct from old.tglbyr and new.iddesa is not distinct from old.iddesa
      and new.idmajelis is not distinct from old.idmajelis
      and new.kdtelr is not distinct from old.kdtelr and new.idinpt is not distinct from old.idinpt
      and new.idotor is not distinct from old.idotor
      and new.tglotor is not distinct from old.tglotor) then
    exit;
  if (not exists (select 1 from member_rows_changes where tra = current_transaction)) then
    insert into member_rows_changes (tra) values (current_transaction);
end^

create or alter trigger tra_detl_changed for tra_detl after insert or update or delete as
begin
  if (not exists (select 1 from member_rows_changes where tra = current_transaction)) then
    insert into member_rows_changes (tra) values (current_transaction);
end^

set term ; ^

-- The triggers hold what they use, so that whoever changes the data needs no more.
grant select on tra_mast to trigger tra_detl_guard;
grant usage on exception e_wivsar to trigger tra_mast_guard;
grant usage on exception e_wivsar to trigger tra_detl_guard;
grant select, insert on member_rows_changes to trigger tra_mast_changed;
grant select, insert on member_rows_changes to trigger tra_detl_changed;
