-- Changes of the tables the web service's member rows read (set_inptran): each
-- transaction that changes one of them leaves its number here, one row per transaction
-- (so writers never touch each other's row), visible once it commits and undone with
-- it. The service keeps a group's rows in memory while the count of the rows newer than
-- the oldest transaction still active when it looked stays the same. Rows are never
-- deleted; they are small, and the service counts only the recent ones.
create table member_rows_changes (
  tra double precision not null primary key -- the number (dialect 1 has no bigint)
);

set term ^ ;

create trigger anggota_changed for anggota after insert or update or delete as
begin
  update or insert into member_rows_changes (tra) values (current_transaction) matching (tra);
end^

create trigger majelis_changed for majelis after insert or update or delete as
begin
  update or insert into member_rows_changes (tra) values (current_transaction) matching (tra);
end^

create trigger anggota_saldo_changed for anggota_saldo after insert or update or delete as
begin
  update or insert into member_rows_changes (tra) values (current_transaction) matching (tra);
end^

create trigger pyd_mast_changed for pyd_mast after insert or update or delete as
begin
  update or insert into member_rows_changes (tra) values (current_transaction) matching (tra);
end^

create trigger pyd_saldo_changed for pyd_saldo after insert or update or delete as
begin
  update or insert into member_rows_changes (tra) values (current_transaction) matching (tra);
end^

set term ; ^

-- The triggers write the table whoever changes the data (the desktops' user included).
grant select, insert, update on member_rows_changes to trigger anggota_changed;
grant select, insert, update on member_rows_changes to trigger majelis_changed;
grant select, insert, update on member_rows_changes to trigger anggota_saldo_changed;
grant select, insert, update on member_rows_changes to trigger pyd_mast_changed;
grant select, insert, update on member_rows_changes to trigger pyd_saldo_changed;
